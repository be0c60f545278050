/*
 * Holds the state behind the call list and runs the sequence that first fills it. Setters store
 * the new value before they signal, so a slot reads the new state. The calls, the set of their ids
 * and the fold of waiting callers describe the same list and are rebuilt together; an order number
 * leads from the fold back to a call. loadSetup() feeds the other members through these setters,
 * one request after another, and after a wait checks that store and session still exist before
 * using them.
 */
#include "history/store/CallHistoryStore.h"

#include "foundation/core/AssignIfChanged.h"
#include "foundation/records/Screening.h"
#include "foundation/session/QuorvelSession.h"
#include "history/handled/HandledCallers.h"
#include "history/waiting/HistoryCalls.h"

#include <QPointer>
#include <QScopeGuard>

namespace ostrane {

CallHistoryStore::CallHistoryStore(QObject *parent)
    : QObject(parent)
{
}

CallHistoryStore::~CallHistoryStore() = default;

void CallHistoryStore::setOptions(std::optional<CallOptions> options)
{
    m_options = std::move(options);
    Q_EMIT optionsChanged();
}

void CallHistoryStore::setQuery(CallQuery query)
{
    if (assignIfChanged(m_query, std::move(query)))
        Q_EMIT queryChanged();
}

void CallHistoryStore::setCalls(QList<CallRecord> calls)
{
    // The list goes in first because foldedCall() reads it below. The change counters are zeroed,
    // so followers of callsOnTop() and callsKept() see a list with nothing carried over.
    m_calls = std::move(calls);
    m_callsOnTop = 0;
    m_callsKept = 0;
    m_callsReplaced.clear();
    m_callsReplacedBefore.clear();
    m_listedIds.clear();
    m_listedIds.reserve(m_calls.size());
    for (const CallRecord &call : std::as_const(m_calls))
        m_listedIds.insert(call.id);
    // Must be reset before the loop: orders are counted from it, so the call at position 3 gets
    // order 3.
    m_firstOrder = 0;
    m_waiting.clear();
    for (qsizetype i = 0; i < m_calls.size(); ++i)
        m_waiting.add(foldedCall(i));
    Q_EMIT callsChanged();
}

void CallHistoryStore::setCounts(std::optional<CallCounts> counts)
{
    m_counts = std::move(counts);
    Q_EMIT countsChanged();
}

void CallHistoryStore::setScreeningEnabled(bool enabled)
{
    if (assignIfChanged(m_screeningEnabled, enabled))
        Q_EMIT screeningEnabledChanged();
}

void CallHistoryStore::setMineCount(std::optional<qint64> count)
{
    if (assignIfChanged(m_mineCount, count))
        Q_EMIT mineCountChanged();
}

void CallHistoryStore::setPlaces(QList<PlaceGroup> places)
{
    m_places = std::move(places);
    Q_EMIT placesChanged();
}

void CallHistoryStore::setPage(qint64 page)
{
    if (assignIfChanged(m_page, page))
        Q_EMIT pageChanged();
}

void CallHistoryStore::setPages(qint64 pages)
{
    if (assignIfChanged(m_pages, pages))
        Q_EMIT pagesChanged();
}

void CallHistoryStore::setTotal(qint64 total)
{
    if (assignIfChanged(m_total, total))
        Q_EMIT totalChanged();
}

void CallHistoryStore::setLoading(bool loading)
{
    if (assignIfChanged(m_loading, loading))
        Q_EMIT loadingChanged();
}

void CallHistoryStore::setError(std::optional<QString> error)
{
    if (assignIfChanged(m_error, std::move(error)))
        Q_EMIT errorChanged();
}

void CallHistoryStore::setHandled(HandledTable handled)
{
    if (!assignIfChanged(m_handled, std::move(handled)))
        return;
    // The fold takes the marks before the signal, so a slot that reads waitingCallers() already
    // sees them applied.
    m_waiting.setHandled(m_handled);
    Q_EMIT handledChanged();
}

QTimeZone CallHistoryStore::zone() const
{
    return accountZone(m_options);
}

WaitingCallerFold::Call CallHistoryStore::foldedCall(qsizetype position) const
{
    // If two calls go on top, m_firstOrder drops from 0 to -2; the call that moves from position 0
    // to 2 keeps order -2 + 2 = 0.
    return HistoryCalls::foldedCall(m_calls.at(position), m_firstOrder + position);
}

QList<WaitingCaller> CallHistoryStore::waitingCallers(qsizetype limit) const
{
    QList<WaitingCaller> waiting;
    for (const QList<qint64> &orders : m_waiting.first(limit)) {
        WaitingCaller made;
        made.calls.reserve(orders.size());
        // Turns an order back into a position, the reverse of foldedCall(): order 0 with
        // m_firstOrder -2 is position 2.
        for (const qint64 order : orders)
            made.calls << HistoryCalls::recentCall(m_calls.at(order - m_firstOrder));
        // Needs at least one order in each group, as constFirst() requires a non-empty list.
        made.number = made.calls.constFirst().number;
        waiting << std::move(made);
    }
    return waiting;
}

QCoro::Task<> CallHistoryStore::loadSetup(QuorvelSession *session)
{
    // Either object can be destroyed while a request is pending, and the coroutine would then
    // resume with dangling pointers.
    QPointer self(this);
    QPointer guard(session);
    m_setupLoadsFirstPage = true;
    // However the set-up ends, query changes need their own loads again.
    const auto settled = qScopeGuard([self] {
        if (self)
            self->m_setupLoadsFirstPage = false;
    });

    if (!m_options) {
        std::optional<CallOptions> options;
        try {
            options = co_await session->request<std::optional<CallOptions>>(QStringLiteral("call-history/options"));
        } catch (...) {
            // A failed request leaves the options empty, so the next set-up asks again.
            options.reset();
        }
        if (!self || !guard)
            co_return;
        setOptions(std::move(options));
    }

    if (const auto &user = session->user(); user && user->isOwnerOrAdmin()) {
        bool enabled = false;
        try {
            const auto screening =
                co_await session->tenantRequest<std::optional<Screening>>(QStringLiteral("call-screening"));
            enabled = screening && screening->enabled;
        } catch (...) {
            enabled = false;
        }
        if (!self || !guard)
            co_return;
        setScreeningEnabled(enabled);
    }

    const auto &user = session->user();
    // Comparing with a default query keeps a filter chosen during the waits above from being
    // overwritten.
    if (user && user->tenant.kind == AccountKind::business && m_options && m_options->own_extensions
        && !m_options->own_extensions->isEmpty() && !user->isOwnerOrAdmin() && m_query == CallQuery{}) {
        CallQuery mine = m_query;
        mine.view = CallView::all;
        mine.mine = true;
        mine.extensionNumber.clear();
        mine.numbers.clear();
        mine.through.clear();
        setQuery(std::move(mine));
    }

    // Loaded before the first page, so the marks are in place when its calls arrive.
    HandledTable handled = co_await loadHandledCallers(session);
    if (!self || !guard)
        co_return;
    setHandled(std::move(handled));

    // Cleared before the load starts: a query changed from here on makes this page's answer stale
    // and needs its own load.
    m_setupLoadsFirstPage = false;
    co_await loadPage(session, true);
    if (!self || !guard)
        co_return;
    co_await loadPlaces(session);
}

} // namespace ostrane
