// The thread changes of the messaging store: status and assignee, pins, deletions and blocking.
// Each changes the store's copies only after the server agreed, then reloads; request errors
// reach the caller unchanged, reload failures end in the store's own error fields.

#include "messaging/store/MessagingStore.h"

#include "foundation/api/EnvelopeReader.h"
#include "foundation/core/Errors.h"
#include "foundation/core/PathSegment.h"
#include "foundation/phone/PhoneNumbers.h"
#include "foundation/records/BlockedNumber.h"
#include "foundation/session/QuorvelSession.h"

namespace ostrane {

namespace {

/// Two phone numbers name the same line: equal as written, or in their international form.
bool sameNumber(const QString &a, const QString &b)
{
    // The written forms are compared first, so two equal short codes match without the conversion
    // below, which fails for them.
    if (a == b)
        return true;
    try {
        return normalizedPhoneNumber(a) == normalizedPhoneNumber(b);
    } catch (const ValidationError &) {
        return false; // a short code or a name: only the written form can match
    }
}

// Shared by the status, pin and delete requests, so they address a thread the same way. The id
// goes through pathSegment because it becomes one part of the path.
QString threadPath(const QString &threadId)
{
    return QStringLiteral("conversations/") + pathSegment(threadId);
}

} // namespace

// The parameters are taken by value because the coroutine suspends while the request is out.
// Without a path it throws CancelledError rather than returning an empty summary, so setStatusMany
// counts such an id as failed.
QCoro::Task<ThreadSummary> MessagingStore::patchThread(QString threadId, std::optional<QString> status,
                                                       std::optional<std::optional<QString>> assignee)
{
    const std::optional<QString> path = messagingPath(threadPath(threadId));
    if (!path)
        throw CancelledError();
    JSONObject body;
    if (status)
        body.insert(QStringLiteral("status"), *status);
    // The two levels of the optional mean different things: an outer none leaves the key out, an
    // inner none sends it as null. Unassigning without a status change therefore sends
    // {"assignee_user_id": null}.
    if (assignee)
        body.insert(QStringLiteral("assignee_user_id"), *assignee ? JSONValue(**assignee) : JSONValue());
    co_return decodeEnvelope<ThreadSummary>(co_await send(*path, QStringLiteral("PATCH"), std::move(body)));
}

QCoro::Task<> MessagingStore::setStatus(std::optional<QString> status, std::optional<std::optional<QString>> assignee)
{
    // The empty sub-path only asks whether a path can be built at all. Checking here makes a
    // signed-out call end quietly instead of with patchThread's CancelledError.
    if (!m_session || !m_threadID || !messagingPath(QString()))
        co_return;
    QPointer self(this);
    const QString threadId = *m_threadID;
    const QUuid generation = m_generation;
    ThreadSummary summary = co_await patchThread(threadId, std::move(status), std::move(assignee));
    // The server has made the change by now, but after a reset or a switch to another thread the
    // summary no longer belongs to what is open, so neither the local copies nor the list is
    // touched.
    if (!self || generation != m_generation || m_threadID != threadId)
        co_return;
    if (m_thread) {
        // Only the summary is replaced; the texts and notes already loaded stay in the copy.
        MessageThread thread = *m_thread;
        thread.summary = summary;
        setThread(std::move(thread));
    }
    QList<ThreadSummary> threads = m_threads;
    for (ThreadSummary &row : threads) {
        if (row.id == threadId) {
            row = summary;
            setThreads(std::move(threads));
            // The loop must end here: the list it walks has just been moved into the store.
            break;
        }
    }
    co_await loadThreads();
}

QCoro::Task<QStringList> MessagingStore::setStatusMany(QStringList threadIds, std::optional<QString> status,
                                                       std::optional<std::optional<QString>> assignee)
{
    if (!m_session || !messagingPath(QString()))
        co_return threadIds;
    QPointer self(this);
    QStringList failed;
    // The requests run strictly one after the other. If the store goes away, the ids not yet sent
    // count as failed: with five ids a to e, b refused and the store gone before d, the result is
    // b, d, e.
    for (qsizetype i = 0; i < threadIds.size(); ++i) {
        if (!self)
            co_return failed + threadIds.mid(i);
        try {
            // Status and assignee are copied, not moved, because the next pass needs them again.
            co_await patchThread(threadIds.at(i), status, assignee);
        } catch (...) {
            failed << threadIds.at(i);
        }
    }
    if (!self)
        co_return failed;
    co_await loadThreads();
    // The open thread is read again whether its own request went through or not.
    if (self && m_threadID && threadIds.contains(*m_threadID))
        co_await loadThread();
    co_return failed;
}

QCoro::Task<> MessagingStore::setPinned(QString threadId, bool pinned)
{
    QPointer self(this);
    QString method = pinned ? QStringLiteral("PUT") : QStringLiteral("DELETE");
    QString subPath = threadPath(threadId) + QStringLiteral("/pin");
    // The wait stands first in the condition, so `self` is tested after it, when the store may
    // have gone. A false reply means nothing was sent, and the pin stays as it was.
    if (!co_await sendIfSignedIn(std::move(subPath), std::move(method)) || !self)
        co_return;
    if (m_thread && m_thread->summary.id == threadId) {
        MessageThread thread = *m_thread;
        thread.summary.pinned = pinned;
        setThread(std::move(thread));
    }
    // The rows are not edited here: pinned threads lead the list, so the reload has to bring the
    // new order as well as the flag.
    co_await loadThreads();
}

QCoro::Task<QStringList> MessagingStore::deleteMany(QStringList threadIds)
{
    if (!m_session || !messagingPath(QString()))
        co_return threadIds;
    QPointer self(this);
    QStringList failed;
    for (qsizetype i = 0; i < threadIds.size(); ++i) {
        const QString &id = threadIds.at(i);
        // Losing the session ends the run as well, and this id and the ones after it are returned
        // as failed without a request.
        if (!self || !m_session)
            co_return failed + threadIds.mid(i);
        try {
            // The path is built anew for each id because the session can change during the waits.
            // Inside the try, an id that makes no valid path fails alone and the others still go
            // out.
            const std::optional<QString> path = messagingPath(threadPath(id));
            if (!path)
                throw CancelledError();
            co_await send(*path, QStringLiteral("DELETE"));
        } catch (...) {
            failed << id;
        }
    }
    if (!self)
        co_return failed;
    // The open thread is closed only when its own deletion went through; if the server refused it,
    // it stays open.
    if (m_threadID && threadIds.contains(*m_threadID) && !failed.contains(*m_threadID)) {
        co_await openThread(std::nullopt);
        if (!self)
            co_return failed;
    }
    co_await loadThreads();
    co_return failed;
}

QCoro::Task<> MessagingStore::deleteNote(QString noteId)
{
    QPointer self(this);
    QString subPath = QStringLiteral("notes/") + pathSegment(noteId);
    if (!co_await sendIfSignedIn(std::move(subPath), QStringLiteral("DELETE")) || !self)
        co_return;
    // Another thread may be open after the wait. Removing by note id then finds nothing and leaves
    // that thread's notes as they are.
    if (m_thread) {
        MessageThread thread = *m_thread;
        thread.notes.removeIf([&noteId](const ConversationNote &note) { return note.id == noteId; });
        setThread(std::move(thread));
    }
    co_await loadThread();
}

QCoro::Task<> MessagingStore::deleteText(QString messageId)
{
    QPointer self(this);
    QString subPath = QStringLiteral("messages/") + pathSegment(messageId);
    if (!co_await sendIfSignedIn(std::move(subPath), QStringLiteral("DELETE")) || !self)
        co_return;
    const auto isIt = [&messageId](const Message &message) { return message.id == messageId; };
    if (m_thread) {
        MessageThread thread = *m_thread;
        thread.messages.removeIf(isIt);
        setThread(std::move(thread));
    }
    // The text may sit in an earlier page rather than in the open thread's own list, so both are
    // filtered before the test for an empty thread.
    QList<Message> older = m_older;
    older.removeIf(isIt);
    setOlder(std::move(older));
    // A thread left without texts is gone on the server: close it and drop its row (team notes
    // do not keep it).
    if (m_thread && m_thread->messages.isEmpty() && m_older.isEmpty() && m_threadID) {
        // The id is copied first because openThread clears `m_threadID`, and the row is looked up
        // after that.
        const QString threadId = *m_threadID;
        co_await openThread(std::nullopt);
        if (!self)
            co_return;
        QList<ThreadSummary> threads = m_threads;
        threads.removeIf([&threadId](const ThreadSummary &row) { return row.id == threadId; });
        setThreads(std::move(threads));
        co_await loadThreads();
        co_return;
    }
    co_await loadThread();
    if (self)
        co_await loadThreads();
}

QCoro::Task<> MessagingStore::deleteThread(QString threadId)
{
    QPointer self(this);
    QString subPath = threadPath(threadId);
    if (!co_await sendIfSignedIn(std::move(subPath), QStringLiteral("DELETE")) || !self)
        co_return;
    if (m_threadID == threadId)
        co_await openThread(std::nullopt);
    if (!self)
        co_return;
    // The row is removed by hand before the reload, so the deleted thread leaves the list even
    // when the reload fails and keeps the old rows.
    QList<ThreadSummary> threads = m_threads;
    threads.removeIf([&threadId](const ThreadSummary &row) { return row.id == threadId; });
    setThreads(std::move(threads));
    co_await loadThreads();
}

QCoro::Task<bool> MessagingStore::setBlocked(QString number, bool blocked)
{
    // The session is held apart from the store, so a run of deletions can finish even if the store
    // is destroyed between two of them.
    QPointer<QuorvelSession> session = m_session;
    if (!session || !session->user())
        co_return true;
    QPointer self(this);
    bool changed = true;
    if (blocked) {
        // The entry the server made is not used, so any 2xx reply means the number is blocked.
        JSONObject body{{QStringLiteral("phone_number"), number}, {QStringLiteral("spam"), false}};
        co_await session->send(QStringLiteral("blocked-numbers"), QStringLiteral("POST"), std::move(body));
    } else {
        const QList<BlockedNumber> entries =
            co_await session->tenantRequest<QList<BlockedNumber>>(QStringLiteral("blocked-numbers"));
        changed = false;
        // The loop goes on after a match, since one line can be listed in several written forms.
        // Two matching entries give two DELETE requests; if the second throws, the first entry is
        // already gone and the error reaches the caller.
        for (const BlockedNumber &entry : entries) {
            if (!sameNumber(entry.phone_number, number))
                continue;
            // The session may have ended during the previous deletion. Throwing keeps a
            // half-finished unblocking from being reported as done.
            if (!session)
                throw CancelledError();
            QString entryPath = QStringLiteral("blocked-numbers/") + pathSegment(entry.id);
            co_await session->send(std::move(entryPath), QStringLiteral("DELETE"));
            changed = true;
        }
    }
    if (!self)
        co_return changed;
    if (m_thread) {
        // Only the first participant decides whether the open thread shows as blocked; value(0)
        // gives an empty string when there is none, and the flag is then left alone.
        const QString first = m_thread->summary.participants.value(0);
        if (!first.isEmpty() && sameNumber(first, number)) {
            MessageThread thread = *m_thread;
            thread.summary.blocked = blocked;
            setThread(std::move(thread));
        }
    }
    co_await loadThreads();
    co_return changed;
}

} // namespace ostrane
