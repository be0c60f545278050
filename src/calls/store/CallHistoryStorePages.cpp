#include "calls/store/CallHistoryStore.h"

#include "foundation/core/Errors.h"
#include "foundation/core/UserText.h"
#include "foundation/json/JsonCodec.h"
#include "foundation/pipeline/EnvelopeReader.h"
#include "foundation/session/QuorvelSession.h"
#include "history/handled/HandledCallers.h"
#include "history/records/CallPage.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QSet>

namespace ostrane {

namespace {
Q_LOGGING_CATEGORY(lcCallHistory, "ostrane.calls.history")
} // namespace

QCoro::Task<CallPage> CallHistoryStore::requestPage(QuorvelSession *session, CallQuery query, qint64 page)
{
    QList<CallQuery::Item> items = query.queryItems(true);
    items << CallQuery::Item{QStringLiteral("page"), QString::number(page)}
          << CallQuery::Item{QStringLiteral("limit"), QString::number(pageSize)};
    SessionRequest sent{.path = CallQuery::requestPath(QStringLiteral("call-history"), items)};
    const QByteArray body = co_await session->authenticated(std::move(sent));
    // The page is the whole body, without an envelope.
    co_return decodeReply<CallPage>(body);
}

QCoro::Task<> CallHistoryStore::loadPage(QuorvelSession *session, bool reset)
{
    QPointer self(this);
    const CallQuery captured = m_query;
    if (!reset && (m_loading || m_page >= m_pages))
        co_return;
    setLoading(true);
    setError(std::nullopt);
    const qint64 number = reset ? 1 : m_page + 1;

    std::optional<CallPage> answer;
    std::exception_ptr failure;
    try {
        answer = co_await requestPage(session, captured, number);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;

    if (answer && m_query == captured) {
        if (reset) {
            m_texts.clear();
            setCalls(sharingTexts(std::move(answer->data)));
        } else {
            appendCalls(std::move(answer->data));
        }
        setPage(answer->paging.page);
        setPages(answer->paging.total_pages);
        setTotal(answer->paging.total_items);
        qCDebug(lcCallHistory) << "page" << m_page << "of" << m_pages << "in," << m_calls.size() << "calls listed";
        if (reset) {
            co_await loadCounts(session);
            if (!self)
                co_return;
        }
    } else if (failure && m_query == captured) {
        // A reply for a token that is no longer the session's shows nothing.
        if (const std::optional<QString> text = userText(failure)) {
            setError(*text);
            if (reset)
                setCalls({});
        }
    }
    if (m_query == captured)
        setLoading(false);
}

QList<CallRecord> CallHistoryStore::sharingTexts(QList<CallRecord> calls)
{
    for (CallRecord &call : calls)
        call.shareTexts(m_texts);
    return calls;
}

void CallHistoryStore::appendCalls(QList<CallRecord> calls)
{
    // The ids listed are kept from one page to the next, so a page looks up its own calls alone.
    if (m_listedIds.isEmpty()) {
        m_listedIds.reserve(m_calls.size() + calls.size());
        for (const CallRecord &call : std::as_const(m_calls))
            m_listedIds.insert(call.id);
    }
    QList<CallRecord> added;
    for (CallRecord &call : calls) {
        if (!m_listedIds.contains(call.id)) {
            m_listedIds.insert(call.id);
            call.shareTexts(m_texts);
            added << std::move(call);
        }
    }
    if (added.isEmpty())
        return;
    const qsizetype kept = m_calls.size();
    Q_EMIT callsAboutToGrow();
    // In place once nobody else shares the list (its spare room is address space, not memory
    // in use, until a later page fills it).
    m_calls.append(std::move(added));
    m_callsKept = kept;
    Q_EMIT callsChanged();
}

QCoro::Task<> CallHistoryStore::refresh(QuorvelSession *session)
{
    QPointer self(this);
    if (m_calls.isEmpty() || m_error) {
        co_await loadPage(session, true);
        co_return;
    }
    if (m_loading)
        co_return;
    const CallQuery captured = m_query;
    CallPage answer;
    try {
        answer = co_await requestPage(session, captured, 1);
    } catch (...) {
        co_return;
    }
    if (!self || m_query != captured)
        co_return;
    answer.data = sharingTexts(std::move(answer.data));

    // The first occurrence of an id in the page counts.
    QHash<QString, qsizetype> fresh;
    fresh.reserve(answer.data.size());
    for (qsizetype i = 0; i < answer.data.size(); ++i) {
        if (!fresh.contains(answer.data[i].id))
            fresh.insert(answer.data[i].id, i);
    }
    QSet<QString> listed;
    listed.reserve(m_calls.size());
    for (const CallRecord &call : std::as_const(m_calls))
        listed.insert(call.id);

    QList<CallRecord> merged;
    merged.reserve(m_calls.size() + answer.data.size());
    QSet<QString> added;
    for (const CallRecord &call : std::as_const(answer.data)) {
        if (!listed.contains(call.id) && !added.contains(call.id)) {
            added.insert(call.id);
            merged << call;
        }
    }
    for (const CallRecord &call : std::as_const(m_calls)) {
        const auto replaced = fresh.constFind(call.id);
        merged << (replaced == fresh.constEnd() ? call : answer.data[*replaced]);
    }
    setCalls(std::move(merged));
    setTotal(answer.paging.total_items);
    // Calls that arrived on top push older ones onto later pages: the page count follows the
    // server, or the list would stop loading further pages once it believed it had them all.
    setPages(answer.paging.total_pages);

    HandledTable handled = co_await loadHandledCallers(session);
    if (!self)
        co_return;
    setHandled(std::move(handled));
    co_await loadCounts(session);
}

} // namespace ostrane
