#pragma once

#include "calling/realtime/CallingRealtime.h"
#include "calling/realtime/RealtimeClientOptions.h"

#include <memory>

namespace ostrane {

class BundleInfo;
class SyncScheduler;

/// CallingRealtime over our own client of the realtime service (RealtimeConnection): each
/// open() makes one AblyRealtimeSession with its own connection and channel. Holds only its
/// configuration: where the service is, and the scheduler every wait of its sessions runs on.
/// Main thread only.
class AblyRealtime : public CallingRealtime
{
public:
    /// The service at the bundle's OstraneRealtimeHost, timers on the main event loop.
    AblyRealtime();
    AblyRealtime(RealtimeClientOptions options, std::shared_ptr<SyncScheduler> scheduler);

    /// Options for the service named by the bundle key OstraneRealtimeHost: a host name (TLS
    /// on port 443), or a ws:// or wss:// address with its port (a local stand-in). Missing,
    /// empty or unreadable: the service's production endpoint.
    static RealtimeClientOptions optionsFrom(const BundleInfo &bundle);

    std::unique_ptr<RealtimeSession> open(Authorize authorize, CallChanged onCallChanged, StateChanged onState,
                                          TenantChanged onTenantChanged, CallsChanged onCallsChanged = {}) override;

private:
    RealtimeClientOptions m_options;
    std::shared_ptr<SyncScheduler> m_scheduler;
};

} // namespace ostrane
