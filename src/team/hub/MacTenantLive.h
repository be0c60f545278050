#pragma once

#include "calling/realtime/CallingRealtime.h"
#include "team/channel/TenantChannel.h"
#include "team/refresh/TenantDemand.h"
#include "team/refresh/TenantRefresh.h"
#include "team/refresh/TenantResource.h"
#include "team/store/LiveQueuesStore.h"
#include "team/store/ParkedCallsStore.h"
#include "team/store/TeamStore.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

namespace ostrane {

class OwnAgentStore;
class QuorvelSession;
class SyncScheduler;

/// The account's live data for the signed-in user: the parked-calls, team and live-queue
/// stores (new ones at every start), the refresh scheduler (one for the run) and the account's
/// realtime channel (one per start). Each resource is read through the store that holds it;
/// realtime hints go to the scheduler, call deltas straight to the team store, and staleness
/// of calls and people becomes the team store's stale flags. The user's own agent record is
/// demanded for the whole run. Main thread.
class MacTenantLive : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made once by the application")
    Q_PROPERTY(ostrane::ParkedCallsStore *parked READ parked NOTIFY parkedChanged)
    Q_PROPERTY(ostrane::TeamStore *team READ team NOTIFY teamChanged)
    Q_PROPERTY(ostrane::LiveQueuesStore *queues READ queues NOTIFY queuesChanged)

public:
    struct Options {
        /// Timers of the scheduler and of the channel's reconnects; the main loop when unset.
        std::shared_ptr<SyncScheduler> scheduler;
        /// The scheduler's clock in seconds; a monotonic clock when unset.
        TenantRefresh::Clock now;
        /// The scheduler's random source in [0, 1); the system's when unset.
        TenantRefresh::Unit unit;
        /// Makes the realtime client of each start; the service of the bundle when unset.
        std::function<std::shared_ptr<CallingRealtime>()> realtime;
    };
    /// Reads the user's own line (the own-line store's refresh).
    using LineRead = std::function<QCoro::Task<>(QuorvelSession *session)>;

    explicit MacTenantLive(Options options = {}, QObject *parent = nullptr);
    ~MacTenantLive() override;

    ParkedCallsStore *parked() const { return m_parked; }
    TeamStore *team() const { return m_team; }
    LiveQueuesStore *queues() const { return m_queues; }
    TenantRefresh *refresh() const { return m_refresh; }
    /// Present from start to stop.
    TenantChannel *channel() const { return m_channel; }

    /// Called when a hint names "messages".
    void setOnMessages(std::function<void()> onMessages) { m_onMessages = std::move(onMessages); }

    /// Live sync for the signed-in user of `session` (a running one is stopped first).
    void start(QuorvelSession *session, LineRead readLine, OwnAgentStore *agent);
    /// Ends live sync; the stores keep their last data until the next start.
    void stop();
    /// Reads the resources at once (or right after the running read).
    void refreshNow(const QList<TenantResource> &resources);
    /// The main window's demand while shown: parked calls and the own line.
    std::unique_ptr<TenantDemand> keepStripLive();
    /// The Team screen's demand while shown: queues, calls and people.
    std::unique_ptr<TenantDemand> keepTeamLive();

Q_SIGNALS:
    void parkedChanged();
    void teamChanged();
    void queuesChanged();

private:
    void channelState(bool attached, bool resumed);
    void tenantChanged(const QStringList &kinds);
    void followStaleness(TenantResource resource);

    Options m_options;
    QPointer<ParkedCallsStore> m_parked;
    QPointer<TeamStore> m_team;
    QPointer<LiveQueuesStore> m_queues;
    TenantRefresh *m_refresh;
    QPointer<TenantChannel> m_channel;
    std::function<void()> m_onMessages;
};

} // namespace ostrane
