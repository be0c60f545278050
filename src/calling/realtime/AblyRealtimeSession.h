#pragma once

#include "calling/realtime/CallingRealtime.h"
#include "calling/realtime/RealtimeChannel.h"
#include "calling/realtime/RealtimeClientOptions.h"
#include "calling/realtime/RealtimeConnection.h"
#include "calling/realtime/RealtimeSession.h"

#include <QObject>
#include <QPointer>

#include <memory>

namespace ostrane {

class SyncScheduler;

/// One channel subscription opened by AblyRealtime: asks for the first grant, then keeps one
/// RealtimeConnection on the granted channel, renews its token through the same authorizer,
/// and turns the connection's and channel's states and messages into the owner's handlers.
/// Once closed it calls no handler again. Main thread only.
class AblyRealtimeSession final : public QObject, public RealtimeSession
{
    Q_OBJECT

public:
    struct Handlers {
        CallingRealtime::CallChanged onCallChanged;
        CallingRealtime::StateChanged onState;
        CallingRealtime::TenantChanged onTenantChanged;
        /// Empty: "calls_changed" is not subscribed.
        CallingRealtime::CallsChanged onCallsChanged;
    };

    AblyRealtimeSession(RealtimeClientOptions options, std::shared_ptr<SyncScheduler> scheduler, Handlers handlers);
    ~AblyRealtimeSession() override;

    /// Reports connecting, then asks `authorize` for the first grant and connects with it.
    void start(CallingRealtime::Authorize authorize);
    void close() override;
    std::optional<QString> refusal() const override { return m_refusal; }

    /// The token answer for the connection when a renewal failed: an APIError below 500 is a
    /// refusal (40140 with status 403, which fails the connection); anything else is retried.
    static RealtimeErrorInfo renewalError(const std::exception_ptr &error);

private:
    void connectWith(const RealtimeAuthorization &grant);
    void renewToken(RealtimeConnection::TokenCompletion completion);
    void onConnectionState(const RealtimeConnection::StateChange &change);
    void onChannelState(const RealtimeChannel::StateChange &change);
    void report(ChannelState state, bool resumed) const;

    RealtimeClientOptions m_options;
    std::shared_ptr<SyncScheduler> m_scheduler;
    Handlers m_handlers;
    CallingRealtime::Authorize m_authorize;
    /// The client; absent until the first grant and after closing.
    QPointer<RealtimeConnection> m_realtime;
    bool m_closed = false;
    bool m_attachedBefore = false;
    std::optional<QString> m_refusal;
};

} // namespace ostrane
