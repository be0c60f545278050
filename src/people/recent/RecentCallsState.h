#pragma once

#include "foundation/models/KeyedRowsModel.h"
#include "foundation/session/QuorvelSession.h"
#include "history/numbers/EarlierCalls.h"
#include "shell/state/MacShell.h"

#include <QPointer>
#include <QtQmlIntegration>

#include <functional>

namespace ostrane {

/// One row of a person's recent calls and texts. A value.
struct RecentCallRow {
    QString id;
    /// The item's title with " · " read as ", ".
    QString title;
    /// Its day, told in the zone of the load.
    QString day;
    bool operator==(const RecentCallRow &) const = default;
};

/// The "Recent calls" block of a contact's or a coworker's pane: the five newest calls and texts
/// of the person's numbers (`numbers`), or of the coworker's extension (`extension`), loaded
/// from the call history when the block appears and again whenever whose they are changes; a
/// load that a newer one replaced is dropped. "See all in Calls" opens the Calls section with
/// `search`. Main thread.
class RecentCallsState : public KeyedRowsModel<RecentCallRow>
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ostrane::QuorvelSession *session READ session WRITE setSession NOTIFY inputsChanged)
    Q_PROPERTY(ostrane::MacShell *shell MEMBER m_shell NOTIFY inputsChanged)
    /// A contact's dialable numbers; ignored while `extension` is set.
    Q_PROPERTY(QStringList numbers READ numbers WRITE setNumbers NOTIFY inputsChanged)
    /// A coworker's extension.
    Q_PROPERTY(QString extension READ extension WRITE setExtension NOTIFY inputsChanged)
    Q_PROPERTY(QString search MEMBER m_search NOTIFY inputsChanged)
    /// "Loading…", "No calls yet." or empty while there are rows.
    Q_PROPERTY(QString note READ note NOTIFY noteChanged)
    Q_PROPERTY(int count READ count NOTIFY noteChanged)

public:
    enum Roles { TitleRole = Qt::UserRole, DayRole };
    Q_ENUM(Roles)

    static constexpr qsizetype kLimit = 5;
    /// Gives the present moment; the clock by default.
    using Now = std::function<QDateTime()>;

    explicit RecentCallsState(QObject *parent = nullptr);

    QuorvelSession *session() const { return m_session; }
    void setSession(QuorvelSession *session);
    QStringList numbers() const { return m_numbers; }
    void setNumbers(const QStringList &numbers);
    QString extension() const { return m_extension; }
    void setExtension(const QString &extension);
    QString note() const;
    int count() const { return rowCount(); }
    void setNow(Now now) { m_now = std::move(now); }
    EarlierCalls::Who who() const;

    /// The block is on screen: loads now, and again at every change of whose calls they are.
    Q_INVOKABLE void appear();
    /// "See all in Calls".
    Q_INVOKABLE void seeAll() const;

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void inputsChanged();
    void noteChanged();

private:
    void reload();

    QPointer<QuorvelSession> m_session;
    QPointer<MacShell> m_shell;
    QStringList m_numbers;
    QString m_extension;
    QString m_search;
    Now m_now;
    bool m_appeared = false;
    bool m_loading = false;
    quint64 m_generation = 0;
};

} // namespace ostrane
