#include "history/store/CallHistoryStore.h"

#include "foundation/api/EnvelopeReader.h"
#include "foundation/core/Errors.h"
#include "foundation/core/UserText.h"
#include "foundation/json/JsonCodec.h"
#include "foundation/session/QuorvelSession.h"
#include "history/handled/HandledCallers.h"
#include "history/records/CallPage.h"

#include <QHash>
#include <QLoggingCategory>
#include <QPointer>

#include <utility>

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
    // The ids listed are kept from one change to the next, so a page looks up its own calls alone.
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
    Q_EMIT callsAboutToChange();
    // In place once nobody else shares the list (its spare room is address space, not memory
    // in use, until a later page fills it).
    m_calls.append(std::move(added));
    for (qsizetype i = kept; i < m_calls.size(); ++i)
        m_waiting.add(foldedCall(i));
    m_callsOnTop = 0;
    m_callsKept = kept;
    m_callsReplaced.clear();
    m_callsReplacedBefore.clear();
    Q_EMIT callsChanged();
}

void CallHistoryStore::mergeFirstPage(QList<CallRecord> page)
{
    page = sharingTexts(std::move(page));
    // The first occurrence of an id in the page counts.
    QHash<QString, qsizetype> fresh;
    fresh.reserve(page.size());
    QList<qsizetype> added;
    qsizetype listed = 0;
    for (qsizetype i = 0; i < page.size(); ++i) {
        if (fresh.contains(page.at(i).id))
            continue;
        fresh.insert(page.at(i).id, i);
        if (m_listedIds.contains(page.at(i).id))
            ++listed;
        else
            added << i;
    }
    // The listed calls of a first page stand near the top: the search ends once each is found.
    QList<std::pair<qsizetype, qsizetype>> replaced;
    for (qsizetype position = 0; listed > 0 && position < m_calls.size(); ++position) {
        const auto found = fresh.constFind(m_calls.at(position).id);
        if (found == fresh.cend())
            continue;
        --listed;
        if (!(m_calls.at(position) == page.at(*found)))
            replaced.append({position, *found});
    }
    if (added.isEmpty() && replaced.isEmpty())
        return;

    Q_EMIT callsAboutToChange();
    const qsizetype onTop = added.size();
    m_callsReplaced.clear();
    m_callsReplacedBefore.clear();
    for (const auto &[position, from] : std::as_const(replaced)) {
        const WaitingCallerFold::Call before = foldedCall(position);
        m_waiting.remove(before.key, before.order);
        m_callsReplacedBefore << std::exchange(m_calls[position], page.at(from));
        m_waiting.add(foldedCall(position));
        m_callsReplaced << position + onTop;
    }
    // In place once nobody else shares the list; a list that grows at its head keeps room there.
    m_calls.insert(0, onTop, CallRecord{});
    m_firstOrder -= onTop;
    for (qsizetype i = 0; i < onTop; ++i) {
        m_calls[i] = std::move(page[added.at(i)]);
        m_listedIds.insert(m_calls.at(i).id);
        m_waiting.add(foldedCall(i));
    }
    m_callsOnTop = onTop;
    m_callsKept = m_calls.size() - onTop;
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
    mergeFirstPage(std::move(answer.data));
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
