/*
 * Joins the tenant's stores, the refresher that reads them again and the realtime channel that
 * tells when to do so. start() makes fresh stores, gives the refresher a read for each resource
 * and then opens the channel; hints and attachment changes go to the refresher, while call deltas
 * go straight to the team store. Staleness comes back from the refresher and is passed to the team
 * store. Reads and callbacks hold the stores through QPointer, because a later start() replaces
 * them.
 */
#include "team/hub/MacTenantLive.h"

#include "calling/endpoint/RealtimeAuthorization.h"
#include "calling/parking/ParkedCall.h"
#include "calling/realtime/AblyRealtime.h"
#include "calling/timing/MainScheduler.h"
#include "foundation/core/Errors.h"
#include "foundation/session/QuorvelSession.h"
#include "team/channel/TenantChannel.h"
#include "team/store/LiveQueuesStore.h"
#include "team/store/OwnAgentStore.h"
#include "team/store/ParkedCallsStore.h"
#include "team/store/TeamStore.h"

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QRandomGenerator>

Q_LOGGING_CATEGORY(lcTenantHints, "ostrane.team.hints")

namespace ostrane {

namespace {

// Fetches the rows first and looks for the store afterwards, since the store may be replaced
// during the request. A vanished store ends the read as cancelled, not as a success.
QCoro::Task<> readParkedCalls(QPointer<ParkedCallsStore> store, QuorvelSession *session)
{
    auto rows = co_await session->tenantRequest<QList<ParkedCall>>(QStringLiteral("parked-calls"));
    if (!store)
        throw CancelledError();
    store->setRows(std::move(rows));
}

/// A read through a store that may be gone by the time the scheduler asks.
template<typename Store, typename Member>
TenantRefresh::Read readThrough(QPointer<Store> store, QuorvelSession *session, Member member)
{
    // This lambda is not a coroutine: it hands on the store's own task, and for a store that is
    // gone it throws from the call itself.
    return [store, session, member]() -> QCoro::Task<> {
        if (!store)
            throw CancelledError();
        return ((*store).*member)(session);
    };
}

QCoro::Task<RealtimeAuthorization> grantChannel(QuorvelSession *session)
{
    co_return co_await session->request<RealtimeAuthorization>(QStringLiteral("realtime-token"),
                                                               QStringLiteral("POST"));
}

// Fills in just the options the caller left unset, so a caller can supply its own scheduler,
// clock, random source or adapter.
MacTenantLive::Options withDefaults(MacTenantLive::Options options)
{
    if (!options.scheduler)
        options.scheduler = std::make_shared<MainScheduler>();
    if (!options.now) {
        // Shared, so that copies of the function read the same clock. It counts seconds from this
        // point: 1,500,000,000 ns gives 1.5.
        auto uptime = std::make_shared<QElapsedTimer>();
        uptime->start();
        options.now = [uptime] { return double(uptime->nsecsElapsed()) / 1e9; };
    }
    // Gives a number from 0 up to but not including 1.
    if (!options.unit)
        options.unit = [] { return QRandomGenerator::global()->generateDouble(); };
    if (!options.realtime)
        options.realtime = [] { return std::make_shared<AblyRealtime>(); };
    return options;
}

} // namespace

// The refresher takes its scheduler, clock and random source from m_options, so the defaults must
// be in place before it is made.
MacTenantLive::MacTenantLive(Options options, QObject *parent)
    : QObject(parent)
    , m_options(withDefaults(std::move(options)))
    , m_parked(new ParkedCallsStore(this))
    , m_team(new TeamStore(this))
    , m_queues(new LiveQueuesStore(this))
    , m_refresh(new TenantRefresh(m_options.scheduler, m_options.now, m_options.unit, this))
{
    // The user's own agent status stays live for the whole run.
    m_refresh->demand(TenantResource::ownAgent);
}

MacTenantLive::~MacTenantLive() = default;

// The session must not be null, as its user is read at once, and it must outlive the reads and
// grants, which hold it as a bare pointer.
void MacTenantLive::start(QuorvelSession *session, LineRead readLine, OwnAgentStore *agent)
{
    // Quiets the refresher and the old channel before the stores are exchanged, which also makes a
    // second start() a clean restart.
    stop();
    // The slot holds the new store before the signal goes out, so listeners that read it then get
    // the new one. The old store is deleted later, from the event loop, because code further up
    // the stack may still be using it.
    const auto replace = [this](auto &slot, auto *made, auto signal) {
        if (slot)
            slot->deleteLater();
        slot = made;
        Q_EMIT(this->*signal)();
    };
    replace(m_parked, new ParkedCallsStore(this), &MacTenantLive::parkedChanged);
    replace(m_team, new TeamStore(this), &MacTenantLive::teamChanged);
    replace(m_queues, new LiveQueuesStore(this), &MacTenantLive::queuesChanged);

    // Taken after the replacement; an earlier pointer would lead to the old store.
    const QPointer<LiveQueuesStore> queues = m_queues;
    m_refresh->setWatching([queues] { return queues && queues->hasQueues(); });
    // The flag is ignored because followStaleness() asks the refresher for the combined state
    // itself.
    m_refresh->setOnStale([this](TenantResource resource, bool) { followStaleness(resource); });

    const QPointer<ParkedCallsStore> parked = m_parked;
    const QPointer<TeamStore> team = m_team;
    m_refresh->setRead(TenantResource::parking, [parked, session] { return readParkedCalls(parked, session); });
    m_refresh->setRead(TenantResource::calls, readThrough(team, session, &TeamStore::readCalls));
    const auto &user = session->user();
    // Gives false both without a user and for a user who is neither owner nor admin.
    m_team->setMayListen(user && user->isOwnerOrAdmin());
    m_team->setReadAgain([refresh = QPointer(m_refresh)] {
        if (refresh)
            refresh->refreshNow(TenantResource::calls);
    });
    m_refresh->setRead(TenantResource::directory, readThrough(team, session, &TeamStore::readPeople));
    m_refresh->setRead(TenantResource::queues, readThrough(queues, session, &LiveQueuesStore::refresh));
    m_refresh->setRead(TenantResource::ownLines,
                       [readLine = std::move(readLine), session] { return readLine(session); });
    // This store belongs to the caller and is not replaced here; the QPointer covers its being
    // deleted meanwhile.
    m_refresh->setRead(TenantResource::ownAgent,
                       readThrough(QPointer<OwnAgentStore>(agent), session, &OwnAgentStore::refresh));

    QPointer self(this);
    m_channel = new TenantChannel(
        m_options.realtime(), [session] { return grantChannel(session); }, m_options.scheduler,
        TenantChannel::Handlers{
            .onState =
                [self](bool attached, bool resumed) {
                    if (self)
                        self->channelState(attached, resumed);
                },
            .onHint =
                [self](const QStringList &kinds) {
                    if (self)
                        self->tenantChanged(kinds);
                },
            .onCallsChanged =
                [team](const QByteArray &payload) {
                    qCDebug(lcTenantHints, "calls_changed");
                    if (team)
                        team->receive(payload);
                },
        },
        this);
    // The refresher runs first, so a state or hint that arrives while the channel is starting
    // finds it ready.
    m_refresh->start();
    m_channel->start();
}

void MacTenantLive::stop()
{
    m_refresh->stop();
    if (m_channel) {
        TenantChannel *channel = m_channel;
        // Cleared before the channel stops, because stopping reports a detached state back into
        // this object; a nested stop() then finds no channel. Deletion waits for the event loop,
        // as the call may come from one of the channel's own handlers.
        m_channel = nullptr;
        channel->stop();
        channel->deleteLater();
    }
}

void MacTenantLive::refreshNow(const QList<TenantResource> &resources)
{
    for (const TenantResource r : resources)
        m_refresh->refreshNow(r);
}

// Asks for parked calls and the user's own lines. The caller owns the returned demand, and each
// call makes a separate one.
std::unique_ptr<TenantDemand> MacTenantLive::keepStripLive()
{
    return std::make_unique<TenantDemand>(m_refresh, QList{TenantResource::parking, TenantResource::ownLines});
}

std::unique_ptr<TenantDemand> MacTenantLive::keepTeamLive()
{
    return std::make_unique<TenantDemand>(
        m_refresh, QList{TenantResource::queues, TenantResource::calls, TenantResource::directory});
}

void MacTenantLive::channelState(bool attached, bool resumed)
{
    qCDebug(lcTenantHints, "tenant channel attached=%d resumed=%d", int(attached), int(resumed));
    m_refresh->setAttached(attached, resumed);
}

void MacTenantLive::tenantChanged(const QStringList &kinds)
{
    qCDebug(lcTenantHints, "tenant_changed %s", qUtf8Printable(kinds.join(u',')));
    // Passing on the hint may lead to this object's deletion, so the pointer is checked before
    // m_onMessages is read.
    QPointer self(this);
    m_refresh->hint(kinds);
    if (self && kinds.contains(QStringLiteral("messages")) && m_onMessages)
        m_onMessages();
}

// Recomputes both marks of the team store from the refresher's present state. With the directory
// stale and the calls fresh, the store as a whole is marked stale but its calls are not.
void MacTenantLive::followStaleness(TenantResource resource)
{
    // Other resources do not enter into either mark, so their changes need no work here.
    if (resource != TenantResource::calls && resource != TenantResource::directory)
        return;
    if (!m_team)
        return;
    const bool calls = m_refresh->isStale(TenantResource::calls);
    m_team->setStale(calls || m_refresh->isStale(TenantResource::directory));
    m_team->setCallsStale(calls);
}

} // namespace ostrane
