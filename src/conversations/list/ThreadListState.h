#pragma once

#include "conversations/list/ThreadRowsModel.h"
#include "foundation/session/QuorvelSession.h"
#include "messaging/store/MessagingStore.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace ostrane {

/// The view state of the thread list: its rows in day runs, the state block above them, and
/// choosing threads with the bulk bar's actions and their result line. Every change goes
/// through the messaging store. Main thread.
class ThreadListState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ostrane::MessagingStore *store READ store WRITE setStore NOTIFY objectsChanged)
    Q_PROPERTY(ostrane::QuorvelSession *session READ session WRITE setSession NOTIFY objectsChanged)
    Q_PROPERTY(ostrane::ThreadRowsModel *rows READ rows CONSTANT)
    /// The row of the open thread; -1 when it is not listed.
    Q_PROPERTY(int openRow READ openRow NOTIFY rowsChanged)
    Q_PROPERTY(Block block READ block NOTIFY rowsChanged)
    Q_PROPERTY(QString emptyTitle READ emptyTitle NOTIFY rowsChanged)
    Q_PROPERTY(QString emptyLine READ emptyLine NOTIFY rowsChanged)
    Q_PROPERTY(QString emptySymbol READ emptySymbol NOTIFY rowsChanged)
    /// The signed-in user may choose threads (not a partner's user).
    Q_PROPERTY(bool canChoose READ canChoose NOTIFY objectsChanged)
    Q_PROPERTY(bool isManager READ isManager NOTIFY objectsChanged)
    Q_PROPERTY(bool selecting READ selecting NOTIFY choiceChanged)
    Q_PROPERTY(int chosenCount READ chosenCount NOTIFY choiceChanged)
    Q_PROPERTY(QString chosenPhrase READ chosenPhrase NOTIFY choiceChanged)
    /// "done", "reopen" or "": the status button of the bulk bar.
    Q_PROPERTY(QString bulkStatus READ bulkStatus NOTIFY choiceChanged)
    /// {value, title} of "Unassigned" and each assignee.
    Q_PROPERTY(QVariantList assigneeChoices READ assigneeChoices NOTIFY objectsChanged)
    Q_PROPERTY(QString deleteTitle READ deleteTitle NOTIFY choiceChanged)
    Q_PROPERTY(bool confirmingDelete READ confirmingDelete WRITE setConfirmingDelete NOTIFY choiceChanged)
    /// The result line of the last bulk action; empty when none.
    Q_PROPERTY(QString note READ note NOTIFY noteChanged)
    Q_PROPERTY(bool hasNote READ hasNote NOTIFY noteChanged)

public:
    /// What stands above the rows.
    enum class Block { None, Error, Loading, Empty };
    Q_ENUM(Block)

    /// What the rows show besides the threads themselves.
    struct RowInputs {
        QList<MessagingNumber> numbers;
        QTimeZone zone;
        QDateTime now;
        /// The signed-in user's id; empty without one.
        QString me;
        /// The effective search, while searching.
        std::optional<QString> search;
        QString openId;
        QSet<QString> chosen;
        bool selecting = false;
    };

    explicit ThreadListState(QObject *parent = nullptr);
    ~ThreadListState() override;

    /// "1 thread", else the number and " threads".
    static QString countPhrase(qsizetype count);
    /// The rows of the last rebuild by thread id, with the thread each was worked out from, and
    /// the inputs their wording depends on: a thread that has not changed keeps its wording, so
    /// a new text in one thread words one row again.
    struct RowReuse {
        QList<MessagingNumber> numbers;
        QByteArray zone;
        QDate today;
        QString me;
        std::optional<QString> search;
        QHash<QString, std::pair<ThreadSummary, std::shared_ptr<const ThreadWords>>> rows;
        /// The last rebuild's threads and their rows, in order: a thread found where it stood
        /// then is compared with its old self there, read in order, and `rows` is not looked at.
        QList<ThreadSummary> listed;
        QList<ThreadRow> listedRows;
    };

    /// The rows of the threads, in their order, each under its day title; with `reuse`, the
    /// wording of unchanged threads comes from the last call, which `reuse` then records.
    static QList<ThreadRow> rowsOf(const QList<ThreadSummary> &threads, const RowInputs &inputs,
                                   RowReuse *reuse = nullptr);
    /// The result line of a bulk action: what changed with `word`, then what failed.
    static QString resultLine(qsizetype changed, const QString &word, qsizetype failed, const QString &failedTail);

    MessagingStore *store() const { return m_store; }
    void setStore(MessagingStore *store);
    QuorvelSession *session() const { return m_session; }
    void setSession(QuorvelSession *session);
    ThreadRowsModel *rows() const { return m_rows; }
    int openRow() const;
    Block block() const;
    QString emptyTitle() const;
    QString emptyLine() const;
    QString emptySymbol() const;
    bool canChoose() const;
    bool isManager() const;
    bool selecting() const { return m_selecting; }
    int chosenCount() const { return int(chosenThreads().size()); }
    QString chosenPhrase() const { return countPhrase(chosenCount()); }
    QString bulkStatus() const;
    QVariantList assigneeChoices() const;
    QString deleteTitle() const { return u"Delete "_qs + countPhrase(m_chosen.size()) + u"?"_qs; }
    bool confirmingDelete() const { return m_confirmingDelete; }
    void setConfirmingDelete(bool confirming);
    QString note() const { return m_note.value_or(QString()); }
    bool hasNote() const { return m_note.has_value(); }
    const QSet<QString> &chosen() const { return m_chosen; }

    /// A click on a row: opens it, or toggles it while choosing (`commandHeld` starts that).
    Q_INVOKABLE void open(const QString &threadId, bool commandHeld);
    /// Up (-1) or down (+1) from the open thread; false when the key is not the list's.
    Q_INVOKABLE bool moveBy(int step);
    /// Escape: ends choosing, else closes the open thread; false when there was neither.
    Q_INVOKABLE bool escape();
    /// The Select / Cancel control.
    Q_INVOKABLE void toggleSelecting();
    /// "Try again" after a failed load.
    Q_INVOKABLE void retry();
    /// The bulk bar's "Done" or "Reopen".
    Q_INVOKABLE void applyBulkStatus();
    /// The Assign menu: a person's id, or empty for "Unassigned".
    Q_INVOKABLE void assign(const QString &userId);
    /// A row menu's "Done" / "Reopen".
    Q_INVOKABLE void toggleStatus(const QString &threadId);
    /// A row menu's "Pin" / "Unpin"; a failure shows nothing.
    Q_INVOKABLE void togglePin(const QString &threadId);
    /// A row menu's "Delete thread…": that thread alone is chosen and the question raised.
    Q_INVOKABLE void askDelete(const QString &threadId);
    /// "Delete for everyone".
    Q_INVOKABLE void deleteChosen();

Q_SIGNALS:
    void objectsChanged();
    void rowsChanged();
    void choiceChanged();
    void noteChanged();

private:
    struct ListKey {
        MessagingView view;
        std::optional<QString> numberID;
        std::optional<QString> search;
        bool operator==(const ListKey &) const = default;
    };
    ListKey listKey() const;
    QList<ThreadSummary> chosenThreads() const;
    void rebuild();
    void followInputs();
    void setChoice(QSet<QString> chosen, bool selecting);
    /// Ends a bulk action: the line, the failed threads stay chosen.
    void finish(QString line, const QStringList &failed);
    void runStatus(QStringList ids, std::optional<QString> status, std::optional<std::optional<QString>> assignee,
                   QString word);

    QPointer<MessagingStore> m_store;
    QPointer<QuorvelSession> m_session;
    ThreadRowsModel *m_rows;
    RowReuse m_reuse;
    QSet<QString> m_chosen;
    bool m_selecting = false;
    bool m_confirmingDelete = false;
    std::optional<QString> m_note;
    ListKey m_key;
    QList<QMetaObject::Connection> m_following;
};

} // namespace ostrane
