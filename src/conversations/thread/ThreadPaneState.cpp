/*
 * Turns the messaging store's open thread into what the pane binds to. Store signals wired in
 * follow() lead to rebuild(), which words the timeline rows, hands them to the model and emits
 * threadChanged; the getters then read the store afresh through summary() rather than from copies.
 * Actions go the other way: they hand a task to the store through runAction(), which keeps only
 * the failure line, and the new state comes back through the store's signals. Store, session and
 * call coordinator can each be absent, so the methods check before use.
 */
#include "conversations/thread/ThreadPaneState.h"
#include "conversations/thread/TaskOutcome.h"

#include "conversations/screen/MessagingAccess.h"
#include "coordinator/CallBack.h"
#include "foundation/core/Detach.h"
#include "foundation/session/QuorvelSession.h"
#include "messaging/words/MessagingWords.h"
#include "messaging/words/TimelineEntry.h"

#include <QClipboard>
#include <QGuiApplication>

#include <QCoro/QCoroTask>

namespace ostrane {

namespace {

// Fits a task with a bool result to runAction(), which takes one without. The bool is dropped,
// while an exception still passes through co_await and reaches runAction() as a failure.
QCoro::Task<> awaitBlocked(QCoro::Task<bool> task)
{
    co_await std::move(task);
}

} // namespace

ThreadPaneState::ThreadPaneState(QObject *parent)
    : ThreadObjects(parent)
    , m_timeline(new TimelineModel(this))
{
    // canChoose and isManager read the session but notify through threadChanged, so a change of
    // the objects has to raise it too.
    connect(this, &ThreadObjects::objectsChanged, this, &ThreadPaneState::threadChanged);
}

ThreadPaneState::~ThreadPaneState() = default;

QList<TimelineEntry> ThreadPaneState::timelineEntries(const QList<Message> &texts, const QList<ConversationNote> &notes,
                                                      bool canLoadOlder)
{
    std::optional<QString> cutoff;
    // The last text is taken as the oldest loaded one, so `texts` must come newest first. Once
    // nothing older can be loaded, or with no texts at all, there is no cutoff and no note is held
    // back.
    if (canLoadOlder && !texts.isEmpty())
        cutoff = texts.constLast().created_at;
    return timelineOf(texts, notes, cutoff);
}

void ThreadPaneState::follow()
{
    if (calls())
        keep(connect(calls(), &MacCallCoordinator::readinessChanged, this, &ThreadPaneState::callingChanged));
    if (store()) {
        // The braced list needs one common pointer type, so a signal with other parameters can't
        // join it and needs its own connect.
        for (auto signal :
             {&MessagingStore::threadChanged, &MessagingStore::olderChanged, &MessagingStore::threadErrorChanged,
              &MessagingStore::numbersChanged, &MessagingStore::zoneChanged, &MessagingStore::assigneesChanged})
            keep(connect(store(), signal, this, &ThreadPaneState::rebuild));
        // Kept out of the list above because another thread must also be marked as shown and read,
        // not only drawn again.
        keep(connect(store(), &MessagingStore::threadIDChanged, this, [this] {
            rebuild();
            markShown();
        }));
    }
    Q_EMIT callingChanged();
    rebuild();
    markShown();
}

// Tells the store which thread is on screen before asking it to mark that thread read. With no
// thread open the empty id is passed on as well, so the store doesn't go on holding the previous
// one as visible.
void ThreadPaneState::markShown()
{
    if (!store())
        return;
    store()->setVisibleThreadID(store()->threadID());
    detach(store()->markRead());
}

// Null until a store is set and its thread has loaded. The pointer leads into the store's own
// record, so use it at once and don't keep it across a change of the store.
const ThreadSummary *ThreadPaneState::summary() const
{
    return store() && store()->thread() ? &store()->thread()->summary : nullptr;
}

void ThreadPaneState::rebuild()
{
    QList<TimelineRow> rows;
    const ThreadSummary *shown = summary();
    if (shown) {
        const MessageThread &thread = *store()->thread();
        // The entries point into the texts and notes, which live until the rows are worded.
        const QList<Message> texts = store()->loadedMessages();
        const QList<TimelineEntry> entries = timelineEntries(texts, thread.notes, store()->canLoadOlder());
        rows = m_wording.rowsOf(entries,
                                {.several = store()->numbers().size() > 1,
                                 .numbers = store()->numbers(),
                                 .zone = store()->zone(),
                                 .participantNames = shown->participant_names});
    } else {
        // Without a thread the kept rows are dropped, along with the inputs they were worded from.
        m_wording = {};
    }
    const QString id = shown ? shown->id : QString();
    // Only another thread clears the failure line; a rebuild of the same one, such as after a new
    // text, leaves it standing.
    if (id != m_shownId) {
        m_shownId = id;
        setActionError({});
    }
    // The rows go in before the signal, so whoever reacts to threadChanged finds the timeline and
    // the heading in step.
    m_timeline->setRows(rows);
    Q_EMIT threadChanged();
}

// The order decides: a loaded thread wins over an error, so an error reported while a thread is
// present doesn't take it off the screen. Loading is what remains when there is an id but neither
// thread nor error.
ThreadPaneState::Mode ThreadPaneState::mode() const
{
    if (!store() || !store()->threadID())
        return Mode::NoThread;
    if (store()->thread())
        return Mode::Thread;
    return store()->threadError() ? Mode::Failed : Mode::Loading;
}

QString ThreadPaneState::threadId() const
{
    return summary() ? summary()->id : QString();
}

QString ThreadPaneState::title() const
{
    return summary() ? summary()->title() : QString();
}

QString ThreadPaneState::detail() const
{
    const ThreadSummary *shown = summary();
    if (!shown)
        return {};
    QStringList parts;
    if (const std::optional<QString> number = shown->numberSubtitle()) {
        // Only the first participant name counts. A custom one leaves the number bare; otherwise,
        // or with no names, ", caller ID" follows it.
        const bool custom = !shown->participant_names.isEmpty() && shown->participant_names.constFirst().custom;
        parts.append(custom ? *number : *number + u", caller ID"_qs);
    }
    if (shown->participants.size() >= 2)
        parts.append(u"Group text, "_qs + QString::number(shown->participants.size()) + u" people"_qs);
    return parts.join(u"   "_qs);
}

bool ThreadPaneState::groupText() const
{
    return summary() && summary()->participants.size() >= 2;
}

bool ThreadPaneState::optedOut() const
{
    return store() && store()->thread() && store()->thread()->opted_out;
}

bool ThreadPaneState::blocked() const
{
    return summary() && summary()->blocked;
}

bool ThreadPaneState::pinned() const
{
    return summary() && summary()->pinned;
}

// Any status but "open" reads "Reopen", matching toggleStatus(), which sends any such thread back
// to "open". Without a thread it is "Done".
QString ThreadPaneState::statusTitle() const
{
    return summary() && summary()->status != u"open" ? u"Reopen"_qs : u"Done"_qs;
}

QVariantList ThreadPaneState::assigneeChoices() const
{
    // The empty value stands for nobody: assigneeSelection() returns it for an unassigned thread
    // and chooseAssignee() takes it back, so the three must agree on it.
    QVariantList choices{QVariantMap{{u"value"_qs, QString()}, {u"title"_qs, u"Unassigned"_qs}}};
    if (!store())
        return choices;
    const std::optional<QString> me = store()->myUserID();
    for (const MessagingPerson &person : store()->assignees())
        choices.append(QVariantMap{{u"value"_qs, person.id}, {u"title"_qs, MessagingAccess::personTitle(person, me)}});
    return choices;
}

QString ThreadPaneState::assigneeSelection() const
{
    return summary() && summary()->assignee ? summary()->assignee->id : QString();
}

bool ThreadPaneState::hasCustomerNumber() const
{
    return summary() && summary()->customerNumber().has_value();
}

bool ThreadPaneState::canCall() const
{
    return hasCustomerNumber() && calls() && calls()->unavailableReason().kind == CallingReadiness::Kind::ready;
}

bool ThreadPaneState::canChoose() const
{
    return MessagingAccess::canChoose(session() ? session()->user() : std::nullopt);
}

bool ThreadPaneState::isManager() const
{
    return MessagingWords::isMessagingManager(session() ? session()->user() : std::nullopt);
}

QString ThreadPaneState::deleteThreadMessage() const
{
    return u"Its texts and notes are deleted here for everyone on the account. "_qs + title()
        + u" keeps the texts on their phone."_qs;
}

void ThreadPaneState::setActionError(const QString &text)
{
    if (m_actionError == text)
        return;
    m_actionError = text;
    Q_EMIT actionErrorChanged();
}

// The old failure line goes before the task's result is known. outcomeOf() hands over an exception
// as a value, so the callback runs for success and failure alike; `this` as the context keeps it
// from running once the pane is gone.
void ThreadPaneState::runAction(QCoro::Task<> task)
{
    setActionError({});
    QCoro::connect(outcomeOf(std::move(task)), this, [this](const TaskOutcome &outcome) {
        const std::exception_ptr &failure = outcome.failure;
        if (failure)
            setActionError(u"That change wasn’t saved. Try again."_qs);
    });
}

void ThreadPaneState::retry()
{
    if (!store() || !store()->threadID())
        return;
    // Copied before the first openThread() call, which asks the store to leave this very thread;
    // the second call needs the id after that.
    const QString id = *store()->threadID();
    detach(store()->openThread(std::nullopt));
    detach(store()->openThread(id));
}

void ThreadPaneState::chooseAssignee(const QString &userId)
{
    if (!store())
        return;
    // The status argument stays unset so that only the assignee changes; toggleStatus() does the
    // reverse.
    runAction(store()->setStatus(std::nullopt, userId.isEmpty() ? std::optional<QString>() : userId));
}

void ThreadPaneState::toggleStatus()
{
    if (!store() || !summary())
        return;
    runAction(store()->setStatus(summary()->status == u"open" ? u"done"_qs : u"open"_qs, std::nullopt));
}

void ThreadPaneState::togglePin()
{
    if (!store() || !summary())
        return;
    runAction(store()->setPinned(summary()->id, !summary()->pinned));
}

void ThreadPaneState::toggleBlock()
{
    if (!store() || !summary())
        return;
    // Blocking works on a number, not on the thread, so a thread without a customer number does
    // nothing here.
    const std::optional<QString> number = summary()->customerNumber();
    if (number)
        runAction(awaitBlocked(store()->setBlocked(*number, !summary()->blocked)));
}

void ThreadPaneState::deleteThread()
{
    if (store() && summary())
        runAction(store()->deleteThread(summary()->id));
}

void ThreadPaneState::deleteText(const QString &messageId)
{
    if (store())
        runAction(store()->deleteText(messageId));
}

void ThreadPaneState::deleteNote(const QString &noteId)
{
    if (store())
        runAction(store()->deleteNote(noteId));
}

void ThreadPaneState::loadOlder()
{
    // Detached rather than given to runAction(), so paging back neither clears nor sets the
    // failure line.
    if (store())
        detach(store()->loadOlder());
}

void ThreadPaneState::callCustomer()
{
    if (!summary())
        return;
    if (const std::optional<QString> number = summary()->customerNumber())
        callBack(calls(), *number, title());
}

void ThreadPaneState::copy(const QString &text)
{
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}

} // namespace ostrane
