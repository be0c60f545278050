#pragma once

#include "calling/endpoint/MobileCall.h"
#include "calling/realtime/CallingRealtime.h"
#include "calling/sync/IncomingAvailability.h"
#include "foundation/api/APIClient.h"
#include "foundation/api/APIError.h"

#include <QList>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <functional>

namespace ostrane {

/// Every outside action of the incoming loop: its endpoint's requests (forEndpoint) and the
/// owner's handlers. The tasks throw what their requests throw; all of them, and
/// every handler, run on the main thread.
struct IncomingSyncDeps {
    /// The endpoint's three requests, each sent with `client`: POST
    /// calling/endpoint/realtime-token, GET calling/endpoint/calls and POST
    /// calling/endpoint/heartbeat. The adapter and the handlers are left to the owner.
    static IncomingSyncDeps forEndpoint(const APIClient &client);

    /// The realtime client; it outlives the loop.
    CallingRealtime *adapter = nullptr;
    /// A realtime grant for this endpoint.
    CallingRealtime::Authorize authorize;
    /// The calls currently offered to this endpoint.
    std::function<QCoro::Task<QList<MobileCall>>()> snapshot;
    /// Tells the server that this endpoint is alive.
    std::function<QCoro::Task<>()> heartbeat;
    /// Every snapshot read successfully.
    std::function<void(const QList<MobileCall> &calls)> onCalls;
    /// Every availability report.
    std::function<void(IncomingAvailability availability)> onAvailability;
    /// The server refused the endpoint (a client error).
    std::function<void(const APIError &error)> onRefused;
    /// The realtime service can never be reached as it stands (its identity could not be
    /// verified); the reason as people read it. The loop has ended.
    std::function<void(const QString &reason)> onServiceRefused;
    /// The projections of each "tenant_changed" message on this channel.
    std::function<void(const QStringList &projections)> onTenantChanged;
};

} // namespace ostrane
