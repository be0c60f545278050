#pragma once

#include "calling/endpoint/RealtimeAuthorization.h"
#include "calling/realtime/ChannelState.h"
#include "calling/realtime/RealtimeSession.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace ostrane {

/// The application's one view of the realtime service: subscribe to one granted channel and
/// receive its named events. Two owners use it, each with its own instance: the incoming-call
/// synchronisation loop and the tenant live hub's channel.
///
/// Main thread only: open(), close(), the authorizer's task and every handler run there.
class CallingRealtime
{
public:
    /// Asks the server for a fresh channel grant; throws what the request throws (APIError,
    /// NetworkError, ValidationError …). Called once to connect and again whenever the
    /// connection needs a new token.
    using Authorize = std::function<QCoro::Task<RealtimeAuthorization>()>;
    /// "call_changed": the message's "call_id", or the empty string when it has none.
    using CallChanged = std::function<void(const QString &callId)>;
    /// Every reported change of connection or channel state; `resumed` means something only
    /// with ChannelState::attached.
    using StateChanged = std::function<void(ChannelState state, bool resumed)>;
    /// "tenant_changed": the message's "projections", or an empty list when they are not a
    /// list of strings.
    using TenantChanged = std::function<void(const QStringList &projections)>;
    /// "calls_changed": the message's object serialised again as JSON, or none when the
    /// message carries no object.
    using CallsChanged = std::function<void(const std::optional<QByteArray> &data)>;

    virtual ~CallingRealtime() = default;

    /// Opens one channel subscription and returns its session at once; connecting goes on in
    /// the background. Reports StateChanged(connecting, false) before it returns, then runs
    /// `authorize`: a failure of that first grant reports StateChanged(failed, false) and the
    /// owner decides when to try again. "calls_changed" is subscribed only when
    /// `onCallsChanged` is set.
    virtual std::unique_ptr<RealtimeSession> open(Authorize authorize, CallChanged onCallChanged, StateChanged onState,
                                                  TenantChanged onTenantChanged, CallsChanged onCallsChanged = {}) = 0;
};

} // namespace ostrane
