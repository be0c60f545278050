// The loads of the messaging store: refresh, the thread list, the open thread with its read
// mark and its earlier pages. None of them throws; failures end in `error` or `threadError`.

#include "messaging/store/MessagingStore.h"

#include "foundation/api/EnvelopeReader.h"
#include "foundation/core/Errors.h"
#include "foundation/core/PathSegment.h"
#include "foundation/core/UserText.h"
#include "foundation/dates/QuorvelDate.h"
#include "foundation/records/TenantSettings.h"
#include "foundation/session/QuorvelSession.h"

#include <QUrl>

namespace ostrane {

namespace {

/// Query values keep only the unreserved characters; everything else is "%XX" per UTF-8 byte.
QString queryValue(const QString &text)
{
    // A plus sign must not reach the query bare, where it can be read as a space: "+1 5" becomes
    // "%2B1%205".
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

/// Two optional server times name the same instant (two absent ones count as the same).
bool sameInbound(const std::optional<QString> &a, const std::optional<QString> &b)
{
    if (!a || !b)
        return a.has_value() == b.has_value();
    // Times are compared as instants because the same moment can be written in two ways, such as
    // 10:00Z and 12:00+02:00. If either cannot be parsed, the plain texts decide.
    const std::optional<QDateTime> first = QuorvelDate::parse(*a);
    const std::optional<QDateTime> second = QuorvelDate::parse(*b);
    if (first && second)
        return *first == *second;
    return *a == *b;
}

} // namespace

// The steps run one after the other, and after each wait the generation is checked again before
// anything is applied. A failure in the unread, numbers or assignees step ends the whole refresh,
// so the list is not loaded in that round.
QCoro::Task<> MessagingStore::refresh()
{
    if (!m_active || !m_session)
        co_return;
    QPointer self(this);
    const QUuid generation = m_generation;
    std::exception_ptr failure;
    try {
        // The unread check looks at no more than ten threads per refresh.
        const std::optional<QString> unreadPath = messagingPath(QStringLiteral("conversations?filter=unread&limit=10"));
        const std::optional<QString> numbersPath = messagingPath(QStringLiteral("numbers"));
        const std::optional<QString> assigneesPath = messagingPath(QStringLiteral("assignees"));
        if (!unreadPath || !numbersPath || !assigneesPath)
            co_return;
        const QByteArray unreadBody = co_await send(*unreadPath, QStringLiteral("GET"));
        if (!self || !self->refreshCurrent(generation))
            co_return;
        announceNewTexts(decodeReply<ThreadPage>(unreadBody).data);
        // Announcing can run the `onNewText` handler, which may change the store, so the check is
        // repeated although nothing was awaited.
        if (!refreshCurrent(generation))
            co_return;

        const QByteArray numbersBody = co_await send(*numbersPath, QStringLiteral("GET"));
        if (!self || !self->refreshCurrent(generation))
            co_return;
        MessagingNumbers numbers = decodeReply<MessagingNumbers>(numbersBody);
        setNumbers(std::move(numbers.data));
        setUnread(numbers.unread);

        // Assignees are fetched once and then kept; while the list is empty, each refresh with the
        // screen showing asks again.
        if (m_showing && m_assignees.isEmpty()) {
            const QByteArray peopleBody = co_await send(*assigneesPath, QStringLiteral("GET"));
            if (!self || !self->refreshCurrent(generation))
                co_return;
            setAssignees(decodeEnvelope<QList<MessagingPerson>>(peopleBody));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // A failure behind a hidden screen is dropped and the next poll tries again. On a showing
        // screen, a failure for which userText has no words leaves the error line unchanged.
        if (self && refreshCurrent(generation) && m_showing) {
            if (const std::optional<QString> text = userText(failure))
                setError(*text);
        }
        co_return;
    }

    // While hidden, the list is fetched just once to have something to show; the time zone and the
    // open thread wait until the screen shows.
    if (!m_showing) {
        if (m_threads.isEmpty())
            co_await loadThreads();
        co_return;
    }
    if (!m_zoneRead) {
        bool read = false;
        TenantSettings settings;
        try {
            // The account itself: its sub-path is empty.
            QPointer<QuorvelSession> session = m_session;
            if (session) {
                settings = co_await session->tenantRequest<TenantSettings>(QString());
                read = true;
            }
        } catch (...) {
            // Dropped: the times stay in the computer's zone until a later refresh reads it.
        }
        if (!self || !refreshCurrent(generation))
            co_return;
        if (read) {
            // Set even when the zone name turns out to be invalid: the computer's zone is used
            // then and the account is not asked again on the next refresh.
            m_zoneRead = true;
            const QTimeZone zone(settings.timezone.toUtf8());
            setZone(zone.isValid() ? zone : QTimeZone::systemTimeZone());
        }
    }
    co_await loadThreads();
    if (!self || !refreshCurrent(generation))
        co_return;
    // An open thread that is not on screen is skipped, so polling fetches it only while someone
    // can see it.
    if (m_threadID && isOnScreen(*m_threadID))
        co_await loadThread();
}

QCoro::Task<> MessagingStore::loadThreads()
{
    if (!m_session)
        co_return;
    QPointer self(this);
    const QUuid generation = m_generation;
    // The inputs are captured before the wait and compared after it, so a reply for an earlier
    // view, number or search cannot replace the list of the current one.
    const ListInputs inputs = listInputs();
    // A search takes the place of the filter and is not combined with it; the number, when set,
    // narrows either one.
    QString subPath = inputs.search
        ? QStringLiteral("conversations?search=") + queryValue(*inputs.search) + QStringLiteral("&limit=50")
        : QStringLiteral("conversations?filter=") + json::enumText(inputs.view) + QStringLiteral("&limit=50");
    if (inputs.numberID)
        subPath += QStringLiteral("&number_id=") + queryValue(*inputs.numberID);
    const std::optional<QString> path = messagingPath(subPath);
    if (!path)
        co_return;

    setLoading(true);
    std::optional<ThreadPage> page;
    std::exception_ptr failure;
    try {
        const QByteArray body = co_await send(*path, QStringLiteral("GET"));
        // Decoding stands inside the try, so a reply that cannot be read is treated like a failed
        // request.
        page = decodeReply<ThreadPage>(body);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || generation != m_generation || inputs != listInputs())
        co_return;
    if (page) {
        QSet<QString> pinnedIds;
        // Pinned threads come first, and a thread present in both parts is kept once. Pinned A, B
        // with data B, C gives A, B, C.
        QList<ThreadSummary> threads = page->pinned;
        for (const ThreadSummary &summary : std::as_const(page->pinned))
            pinnedIds.insert(summary.id);
        for (ThreadSummary &summary : page->data) {
            if (!pinnedIds.contains(summary.id))
                threads.append(std::move(summary));
        }
        setThreads(std::move(threads));
        setCounts(page->counts);
        setError(std::nullopt);
    } else if (const std::optional<QString> text = userText(failure)) {
        // Only the error line changes on a failure; the rows loaded before stay.
        setError(*text);
    }
    setLoading(false);
}

QCoro::Task<> MessagingStore::loadThread()
{
    if (!m_session || !m_threadID)
        co_return;
    QPointer self(this);
    const QString id = *m_threadID;
    const QUuid generation = m_generation;
    // The flag is raised only when there is no thread to show yet, so the reloads done by polling
    // do not put a loaded thread back into its loading state.
    setLoadingThread(!m_thread);
    std::optional<MessageThread> loaded;
    std::exception_ptr failure;
    try {
        const std::optional<QString> path = messagingPath(QStringLiteral("conversations/") + pathSegment(id));
        if (path)
            loaded = decodeEnvelope<MessageThread>(co_await send(*path, QStringLiteral("GET")));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || generation != m_generation || m_threadID != id)
        co_return;
    setLoadingThread(false);
    // Without a path there is neither a thread nor a failure, and the load ends without an error
    // line. After a failure the thread loaded before stays.
    if (!loaded) {
        if (const std::optional<QString> text = failure ? userText(failure) : std::nullopt)
            setThreadError(*text);
        co_return;
    }
    QSet<QString> shown;
    for (const Message &message : std::as_const(loaded->messages))
        shown.insert(message.id);
    QList<Message> older = m_older;
    // A text in the fresh page must not also stand among the earlier ones, or loadedMessages would
    // list it twice. With m3 to m5 loaded and m1 to m3 earlier, the earlier ones become m1, m2.
    older.removeIf([&shown](const Message &message) { return shown.contains(message.id); });
    setOlder(std::move(older));
    // A load that was out while the read mark went through carries the server's older word.
    const Message *latest = loaded->latestInbound();
    if (latest && m_markedUpTo == latest->id)
        loaded->summary.unread = false;
    // `latest` points into `loaded`, so the move has to come after its last use.
    setThread(std::move(loaded));
    setThreadError(std::nullopt);
    // Comes after setThread because markRead reads the stored thread, not the local copy.
    co_await markRead();
}

QCoro::Task<> MessagingStore::openThread(std::optional<QString> threadId)
{
    // Opening the thread that is already open reloads it and keeps its earlier pages and cursor;
    // closing when none is open does nothing.
    if (threadId == m_threadID) {
        if (threadId)
            co_await loadThread();
        co_return;
    }
    // The id changes before anything is awaited, so a load still out for the previous thread finds
    // another id and drops its result. The state cleared below belongs to that previous thread.
    setThreadID(threadId);
    setThread(std::nullopt);
    setOlder({});
    m_olderCursor.reset();
    m_hasOlder.reset();
    setThreadError(std::nullopt);
    m_markedUpTo.reset();
    if (threadId)
        co_await loadThread();
}

QCoro::Task<> MessagingStore::markRead()
{
    if (!m_session || !m_thread)
        co_return;
    const QString threadId = m_thread->summary.id;
    // The inbound time is remembered from before the request, to tell later whether a list row
    // still describes the same latest text.
    const std::optional<QString> inboundAt = m_thread->summary.last_inbound_at;
    if (!isOnScreen(threadId) || !m_thread->summary.unread)
        co_return;
    const Message *latest = m_thread->latestInbound();
    if (!latest)
        co_return;
    const QString upTo = latest->id;
    // A text already marked, or whose mark is still on its way, is not sent again, although every
    // load of the thread ends here.
    if (m_markedUpTo == upTo || m_reading.contains(upTo))
        co_return;
    std::optional<QString> path;
    // An id that cannot form a path leaves `path` empty, which keeps this method from throwing.
    try {
        path = messagingPath(QStringLiteral("conversations/") + pathSegment(threadId) + QStringLiteral("/read"));
    } catch (const ValidationError &) {
    }
    if (!path)
        co_return;

    QPointer self(this);
    const QUuid generation = m_generation;
    // The session object can stay the same while its identity changes, so the identity is compared
    // after the wait in addition to the generation.
    const QUuid identity = m_session->identity();
    m_reading.insert(upTo);
    bool marked = false;
    try {
        JSONObject body{{QStringLiteral("up_to_message_id"), upTo}};
        co_await send(*path, QStringLiteral("POST"), std::move(body));
        marked = true;
    } catch (...) {
        // Reported nowhere: the next load or showing of the thread tries again.
    }
    if (!self || generation != m_generation)
        co_return;
    // Removed after success and failure alike; after a failure the same text can then be tried
    // again.
    m_reading.remove(upTo);
    if (!marked || !m_session || m_session->identity() != identity)
        co_return;
    if (m_threadID == threadId && m_thread) {
        const Message *first = m_thread->latestInbound();
        // If m7 was marked while a reload brought m8, the thread stays unread and `m_markedUpTo`
        // is not moved, so the next call sends m8.
        if (first && first->id == upTo) {
            m_markedUpTo = upTo;
            MessageThread thread = *m_thread;
            thread.summary.unread = false;
            setThread(std::move(thread));
        }
    }
    QList<ThreadSummary> threads = m_threads;
    for (ThreadSummary &row : threads) {
        // The row is updated even when another thread is open by now, but not when its inbound
        // time has moved on, which means a newer text is waiting.
        if (row.id == threadId && sameInbound(row.last_inbound_at, inboundAt)) {
            row.unread = false;
            setThreads(std::move(threads));
            break;
        }
    }
}

QCoro::Task<> MessagingStore::loadOlder()
{
    if (!m_session || !m_threadID)
        co_return;
    std::optional<QString> cursor;
    // Once earlier pages are loaded, their own cursor leads on. The thread's cursor points just
    // behind its first page and is renewed by each reload, so using it here would fetch pages
    // already held.
    if (!m_older.isEmpty())
        cursor = m_olderCursor;
    else if (m_thread)
        cursor = m_thread->next_cursor;
    if (!cursor)
        co_return;
    QPointer self(this);
    const QUuid generation = m_generation;
    const QString id = *m_threadID;
    std::optional<MessageThread> page;
    std::exception_ptr failure;
    try {
        const std::optional<QString> path = messagingPath(QStringLiteral("conversations/") + pathSegment(id)
                                                          + QStringLiteral("?cursor=") + queryValue(*cursor));
        if (path)
            page = decodeEnvelope<MessageThread>(co_await send(*path, QStringLiteral("GET")));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || generation != m_generation || m_threadID != id)
        co_return;
    if (!page) {
        // The pages and the cursor are untouched on a failure, so the next call asks for the same
        // page.
        if (const std::optional<QString> text = failure ? userText(failure) : std::nullopt)
            setThreadError(*text);
        co_return;
    }
    // New texts can shift the page borders between two requests, so texts already held in the
    // thread or its earlier pages are skipped.
    QSet<QString> known;
    for (const Message &message : loadedMessages())
        known.insert(message.id);
    QList<Message> older = m_older;
    for (Message &message : page->messages) {
        if (!known.contains(message.id))
            older.append(std::move(message));
    }
    setOlder(std::move(older));
    // A page without a cursor is the last one: `m_hasOlder` becomes false, and with earlier texts
    // held a further call ends before sending anything.
    m_olderCursor = page->next_cursor;
    m_hasOlder = page->next_cursor.has_value();
}

} // namespace ostrane
