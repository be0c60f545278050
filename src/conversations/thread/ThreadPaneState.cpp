#include "conversations/thread/ThreadPaneState.h"

#include "calls/actions/CallBack.h"
#include "conversations/screen/MessagingAccess.h"
#include "messaging/words/MessagingWords.h"
#include "messaging/words/TimelineEntry.h"

#include <QClipboard>
#include <QGuiApplication>

#include <QCoro/QCoroTask>

namespace ostrane {

namespace {

QCoro::Task<> awaitBlocked(QCoro::Task<bool> task)
{
    co_await std::move(task);
}

} // namespace

ThreadPaneState::ThreadPaneState(QObject *parent)
    : QObject(parent)
    , m_timeline(new TimelineModel(this))
{
}

ThreadPaneState::~ThreadPaneState() = default;

QList<TimelineEntry> ThreadPaneState::timelineEntries(const QList<Message> &texts, const QList<ConversationNote> &notes,
                                                      bool canLoadOlder)
{
    std::optional<QString> cutoff;
    if (canLoadOlder && !texts.isEmpty())
        cutoff = texts.constLast().created_at;
    QList<ConversationNote> shown;
    for (const ConversationNote &note : notes) {
        if (!cutoff || !(note.created_at < *cutoff))
            shown.append(note);
    }
    return timelineOf(texts, shown);
}

void ThreadPaneState::setStore(MessagingStore *store)
{
    if (m_store == store)
        return;
    m_store = store;
    follow();
}

void ThreadPaneState::setSession(QuorvelSession *session)
{
    if (m_session == session)
        return;
    m_session = session;
    follow();
}

void ThreadPaneState::setCalls(MacCallCoordinator *calls)
{
    if (m_calls == calls)
        return;
    m_calls = calls;
    follow();
}

void ThreadPaneState::follow()
{
    for (const QMetaObject::Connection &connection : std::as_const(m_following))
        disconnect(connection);
    m_following.clear();
    if (m_session)
        m_following.append(connect(m_session, &QuorvelSession::userChanged, this, &ThreadPaneState::objectsChanged));
    if (m_calls)
        m_following.append(
            connect(m_calls, &MacCallCoordinator::readinessChanged, this, &ThreadPaneState::callingChanged));
    if (m_store) {
        for (auto signal :
             {&MessagingStore::threadChanged, &MessagingStore::olderChanged, &MessagingStore::threadErrorChanged,
              &MessagingStore::numbersChanged, &MessagingStore::zoneChanged, &MessagingStore::assigneesChanged})
            m_following.append(connect(m_store, signal, this, &ThreadPaneState::rebuild));
        m_following.append(connect(m_store, &MessagingStore::threadIDChanged, this, [this] {
            rebuild();
            markShown();
        }));
    }
    Q_EMIT objectsChanged();
    Q_EMIT callingChanged();
    rebuild();
    markShown();
}

void ThreadPaneState::markShown()
{
    if (!m_store)
        return;
    m_store->setVisibleThreadID(m_store->threadID());
    QCoro::connect(m_store->markRead(), this, [] {});
}

const ThreadSummary *ThreadPaneState::summary() const
{
    return m_store && m_store->thread() ? &m_store->thread()->summary : nullptr;
}

void ThreadPaneState::rebuild()
{
    QList<TimelineRow> rows;
    const ThreadSummary *shown = summary();
    if (shown) {
        const MessageThread &thread = *m_store->thread();
        const QList<TimelineEntry> entries =
            timelineEntries(m_store->loadedMessages(), thread.notes, m_store->canLoadOlder());
        const bool several = m_store->numbers().size() > 1;
        const auto nameOf = [shown](const QString &number) { return shown->participantName(number); };
        rows.reserve(entries.size());
        for (const TimelineEntry &entry : entries) {
            rows.append(entry.message
                            ? TimelineRow::ofText(*entry.message, several, m_store->numbers(), m_store->zone(), nameOf)
                            : TimelineRow::ofNote(*entry.note, m_store->zone()));
        }
    }
    const QString id = shown ? shown->id : QString();
    if (id != m_shownId) {
        m_shownId = id;
        setActionError({});
    }
    m_timeline->setRows(rows);
    Q_EMIT threadChanged();
}

ThreadPaneState::Mode ThreadPaneState::mode() const
{
    if (!m_store || !m_store->threadID())
        return Mode::NoThread;
    if (m_store->thread())
        return Mode::Thread;
    return m_store->threadError() ? Mode::Failed : Mode::Loading;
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
    return m_store && m_store->thread() && m_store->thread()->opted_out;
}

bool ThreadPaneState::blocked() const
{
    return summary() && summary()->blocked;
}

bool ThreadPaneState::pinned() const
{
    return summary() && summary()->pinned;
}

QString ThreadPaneState::statusTitle() const
{
    return summary() && summary()->status != u"open" ? u"Reopen"_qs : u"Done"_qs;
}

QVariantList ThreadPaneState::assigneeChoices() const
{
    QVariantList choices{QVariantMap{{u"value"_qs, QString()}, {u"title"_qs, u"Unassigned"_qs}}};
    if (!m_store)
        return choices;
    const std::optional<QString> me = m_store->myUserID();
    for (const MessagingPerson &person : m_store->assignees())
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
    return hasCustomerNumber() && m_calls && m_calls->unavailableReason().kind == CallingReadiness::Kind::ready;
}

bool ThreadPaneState::canChoose() const
{
    return MessagingAccess::canChoose(m_session ? m_session->user() : std::nullopt);
}

bool ThreadPaneState::isManager() const
{
    return MessagingWords::isMessagingManager(m_session ? m_session->user() : std::nullopt);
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

void ThreadPaneState::runAction(QCoro::Task<> task)
{
    setActionError({});
    QCoro::connect(
        [](QCoro::Task<> work) -> QCoro::Task<bool> {
            try {
                co_await std::move(work);
                co_return true;
            } catch (...) {
                co_return false;
            }
        }(std::move(task)),
        this,
        [this](bool saved) {
            if (!saved)
                setActionError(u"That change wasn’t saved. Try again."_qs);
        });
}

void ThreadPaneState::retry()
{
    if (!m_store || !m_store->threadID())
        return;
    const QString id = *m_store->threadID();
    QCoro::connect(m_store->openThread(std::nullopt), this, [] {});
    QCoro::connect(m_store->openThread(id), this, [] {});
}

void ThreadPaneState::chooseAssignee(const QString &userId)
{
    if (!m_store)
        return;
    runAction(m_store->setStatus(std::nullopt, userId.isEmpty() ? std::optional<QString>() : userId));
}

void ThreadPaneState::toggleStatus()
{
    if (!m_store || !summary())
        return;
    runAction(m_store->setStatus(summary()->status == u"open" ? u"done"_qs : u"open"_qs, std::nullopt));
}

void ThreadPaneState::togglePin()
{
    if (!m_store || !summary())
        return;
    runAction(m_store->setPinned(summary()->id, !summary()->pinned));
}

void ThreadPaneState::toggleBlock()
{
    if (!m_store || !summary())
        return;
    const std::optional<QString> number = summary()->customerNumber();
    if (number)
        runAction(awaitBlocked(m_store->setBlocked(*number, !summary()->blocked)));
}

void ThreadPaneState::deleteThread()
{
    if (m_store && summary())
        runAction(m_store->deleteThread(summary()->id));
}

void ThreadPaneState::deleteText(const QString &messageId)
{
    if (m_store)
        runAction(m_store->deleteText(messageId));
}

void ThreadPaneState::deleteNote(const QString &noteId)
{
    if (m_store)
        runAction(m_store->deleteNote(noteId));
}

void ThreadPaneState::loadOlder()
{
    if (m_store)
        QCoro::connect(m_store->loadOlder(), this, [] {});
}

void ThreadPaneState::callCustomer()
{
    if (!summary())
        return;
    if (const std::optional<QString> number = summary()->customerNumber())
        callBack(m_calls, *number, title());
}

void ThreadPaneState::copy(const QString &text)
{
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}

} // namespace ostrane
