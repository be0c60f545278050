#pragma once

#include "conversations/thread/ThreadObjects.h"
#include "conversations/thread/ThreadTimelineWords.h"
#include "conversations/thread/TimelineModel.h"
#include "messaging/words/TimelineEntry.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace ostrane {

/// The view state of the thread pane: what it shows (a note, the loading line, the load error
/// or the thread), the open thread's heading and timeline, its actions with their failure line,
/// and the read mark of the thread on screen. Every change goes through the messaging store.
/// Main thread.
class ThreadPaneState : public ostrane::ThreadObjects
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ostrane::TimelineModel *timeline READ timeline CONSTANT)
    Q_PROPERTY(Mode mode READ mode NOTIFY threadChanged)
    Q_PROPERTY(QString threadId READ threadId NOTIFY threadChanged)
    Q_PROPERTY(QString title READ title NOTIFY threadChanged)
    /// The heading's detail texts (number with "caller ID", "Group text, N people").
    Q_PROPERTY(QString detail READ detail NOTIFY threadChanged)
    Q_PROPERTY(bool groupText READ groupText NOTIFY threadChanged)
    Q_PROPERTY(bool optedOut READ optedOut NOTIFY threadChanged)
    Q_PROPERTY(bool blocked READ blocked NOTIFY threadChanged)
    Q_PROPERTY(bool pinned READ pinned NOTIFY threadChanged)
    Q_PROPERTY(QString statusTitle READ statusTitle NOTIFY threadChanged)
    Q_PROPERTY(QVariantList assigneeChoices READ assigneeChoices NOTIFY threadChanged)
    Q_PROPERTY(QString assigneeSelection READ assigneeSelection NOTIFY threadChanged)
    /// A one-to-one thread with an international number: Call and block apply.
    Q_PROPERTY(bool hasCustomerNumber READ hasCustomerNumber NOTIFY threadChanged)
    Q_PROPERTY(bool canCall READ canCall NOTIFY callingChanged)
    Q_PROPERTY(bool canChoose READ canChoose NOTIFY threadChanged)
    Q_PROPERTY(bool isManager READ isManager NOTIFY threadChanged)
    Q_PROPERTY(bool canLoadOlder READ canLoadOlder NOTIFY threadChanged)
    Q_PROPERTY(QString actionError READ actionError NOTIFY actionErrorChanged)
    Q_PROPERTY(QString deleteThreadMessage READ deleteThreadMessage NOTIFY threadChanged)

public:
    enum class Mode { NoThread, Loading, Failed, Thread };
    Q_ENUM(Mode)

    explicit ThreadPaneState(QObject *parent = nullptr);
    ~ThreadPaneState() override;

    /// The timeline of the texts and notes: notes older than the oldest loaded text stay
    /// hidden while earlier texts can still be loaded. The entries point into both lists.
    static QList<TimelineEntry> timelineEntries(const QList<Message> &texts, const QList<ConversationNote> &notes,
                                                bool canLoadOlder);

    TimelineModel *timeline() const { return m_timeline; }
    Mode mode() const;
    QString threadId() const;
    QString title() const;
    QString detail() const;
    bool groupText() const;
    bool optedOut() const;
    bool blocked() const;
    bool pinned() const;
    QString statusTitle() const;
    QVariantList assigneeChoices() const;
    QString assigneeSelection() const;
    bool hasCustomerNumber() const;
    bool canCall() const;
    bool canChoose() const;
    bool isManager() const;
    bool canLoadOlder() const { return store() && store()->canLoadOlder(); }
    QString actionError() const { return m_actionError; }
    QString deleteThreadMessage() const;

    /// "Try again" after the thread failed to load.
    Q_INVOKABLE void retry();
    /// The assignee picker: a person's id, or empty for "Unassigned".
    Q_INVOKABLE void chooseAssignee(const QString &userId);
    Q_INVOKABLE void toggleStatus();
    Q_INVOKABLE void togglePin();
    Q_INVOKABLE void toggleBlock();
    Q_INVOKABLE void deleteThread();
    Q_INVOKABLE void deleteText(const QString &messageId);
    Q_INVOKABLE void deleteNote(const QString &noteId);
    Q_INVOKABLE void loadOlder();
    Q_INVOKABLE void callCustomer();
    /// Puts a text on the clipboard as plain text.
    Q_INVOKABLE void copy(const QString &text);

Q_SIGNALS:
    void threadChanged();
    void callingChanged();
    void actionErrorChanged();

protected:
    void follow() override;

private:
    void rebuild();
    void markShown();
    /// Clears the failure line, runs the change, and says "That change wasn’t saved." when it
    /// fails.
    void runAction(QCoro::Task<> task);
    void setActionError(const QString &text);
    const ThreadSummary *summary() const;

    TimelineModel *m_timeline;
    ThreadTimelineWords m_wording;
    QString m_actionError;
    /// The thread the view state belongs to: another one starts it afresh.
    QString m_shownId;
};

} // namespace ostrane
