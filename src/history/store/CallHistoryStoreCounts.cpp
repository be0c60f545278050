/*
 * Loads what goes with the call list: how many calls match the query, for everybody and for the
 * user's own extensions, and the titled lists of routing targets. A failed request becomes an
 * absent value here, so one failure doesn't stop the rest of a load. Each load gathers its results
 * in locals and hands them to the store last, after checking that the store still exists.
 */
#include "history/store/CallHistoryStore.h"

#include "foundation/session/QuorvelSession.h"

#include <QPointer>

#include <array>

namespace ostrane {

namespace {

struct PlaceList {
    const char16_t *title;
    TargetKind kind;
    const char16_t *subPath;
};

// The "Went through" filter's lists, in the order it offers them.
constexpr std::array placeLists{
    PlaceList{u"Ring groups", TargetKind::ringGroup, u"ring-groups"},
    PlaceList{u"Menus", TargetKind::autoAttendant, u"auto-attendants"},
    PlaceList{u"Queues", TargetKind::queue, u"queues"},
    PlaceList{u"Call flows", TargetKind::callFlow, u"call-flows"},
};

} // namespace

QCoro::Task<std::optional<CallCounts>> CallHistoryStore::requestCounts(QuorvelSession *session, CallQuery query)
{
    const QString path = CallQuery::requestPath(QStringLiteral("call-history/counts"), query.queryItems(false));
    try {
        co_return co_await session->request<std::optional<CallCounts>>(path);
    } catch (...) {
        co_return std::nullopt;
    }
}

QCoro::Task<> CallHistoryStore::loadCounts(QuorvelSession *session)
{
    QPointer self(this);
    // Taken before the first co_await: if load 4 is still waiting when load 5 starts, the member
    // reads 5 and load 4 drops its answers.
    const quint64 generation = ++m_countsGeneration;
    CallQuery everybody = m_query;
    everybody.mine = false;
    CallQuery own = m_query;
    own.mine = true;
    const bool asksOwn = m_options && m_options->own_extensions && !m_options->own_extensions->isEmpty();

    // Both requests are out at once; QCoro's tasks start at once.
    auto everybodyTask = requestCounts(session, std::move(everybody));
    std::optional<QCoro::Task<std::optional<CallCounts>>> ownTask;
    if (asksOwn)
        ownTask.emplace(requestCounts(session, std::move(own)));
    std::optional<CallCounts> all = co_await std::move(everybodyTask);
    std::optional<CallCounts> mine;
    if (ownTask)
        mine = co_await std::move(*ownTask);
    // An older load that finishes after a newer one would put stale counts back.
    if (!self || generation != m_countsGeneration)
        co_return;
    setCounts(std::move(all));
    // An own count that failed or wasn't asked for is passed on as absent, not as 0.
    setMineCount(mine ? std::optional(mine->all) : std::nullopt);
}

QCoro::Task<> CallHistoryStore::loadPlaces(QuorvelSession *session)
{
    QPointer self(this);
    // Places already held are kept, so repeated calls send no further requests.
    if (!m_places.isEmpty())
        co_return;
    const auto &user = session->user();
    if (!user || user->tenant.kind != AccountKind::business || !user->hasService(QuorvelUser::Service::hosted_pbx))
        co_return;
    QList<PlaceGroup> groups;
    // One request at a time, so the groups come out in the order of placeLists.
    for (const PlaceList &list : placeLists) {
        std::optional<QList<RoutingResource>> resources;
        try {
            resources = co_await session->tenantRequest<std::optional<QList<RoutingResource>>>(
                QString::fromUtf16(list.subPath));
        } catch (...) {
            resources.reset();
        }
        // The store can go away during each of these waits, so the check is repeated every round.
        if (!self)
            co_return;
        // A list that failed is left out just like an empty one, and the others still load.
        if (!resources || resources->isEmpty())
            continue;
        PlaceGroup group{.title = QString::fromUtf16(list.title), .entries = {}};
        group.entries.reserve(resources->size());
        for (const RoutingResource &resource : std::as_const(*resources))
            group.entries << RoutingEntry::from(resource, list.kind);
        groups << std::move(group);
    }
    setPlaces(std::move(groups));
}

} // namespace ostrane
