// The call lifecycle: what a live call's media session, the call records and the system report.

#include "coordinator/calls/CallLifecycle.h"

#include "calling/endpoint/MobileCall.h"
#include "calling/telemetry/CallClock.h"
#include "calling/telemetry/CallContexts.h"
#include "coordinator/CallControlWords.h"
#include "coordinator/control/CallControl.h"
#include "foundation/core/Detach.h"
#include "foundation/core/PlatformWords.h"
#include "platform/power/PowerState.h"

namespace ostrane::coordinator {

// Turns what the media session, the server's call record and the system report into call events,
// telemetry marks and endings. Handlers for a single call check isLive first, so a late report
// about an ended call is dropped, and endings go through endCall as ended by the other side.
// LiveCall carries the flags the handlers share, such as whether a SIP status was ever seen.
// callContext gives null when there is no context; its pointer leads into the hash, so it must not
// be kept across a change to it.
CallContext *CallLifecycle::callContext(const QString &callId)
{
    const auto context = m_contexts.contexts.find(callId);
    return context != m_contexts.contexts.end() ? &*context : nullptr;
}

// Leaves the isLive check to its callers. Both the server record and the SIP status lead here, so
// it can run more than once for a call.
void CallLifecycle::markConnected(const std::shared_ptr<LiveCall> &call)
{
    call->answered = true;
    recordCallEvent(CallEvent::answered(call->id, QDateTime::currentDateTimeUtc()));
    m_context->callConnected(call->id);
}

void CallLifecycle::applyCallStatus(const std::shared_ptr<LiveCall> &call, const MobileCall &record, bool incoming)
{
    if (!isLive(call))
        return;
    switch (record.status) {
    case MobileCallStatus::ending:
    case MobileCallStatus::ended:
    case MobileCallStatus::failed:
        endCall(call->id, CallState::EndedBy::them);
        break;
    case MobileCallStatus::ringing:
        // For an incoming call it is this side that rings, so the status adds nothing to the list.
        if (!incoming)
            recordCallEvent(CallEvent::ringing(call->id));
        break;
    case MobileCallStatus::active:
        // Set on the server's word; a SIP "active" marks the call connected without it.
        call->confirmed = true;
        markConnected(call);
        break;
    case MobileCallStatus::preparing:
    case MobileCallStatus::dialing:
        break;
    }
}

void CallLifecycle::onSipStatus(const std::shared_ptr<LiveCall> &call, const QString &status, bool incoming)
{
    if (!isLive(call))
        return;
    // Set for any status, even one not handled below. confirmAfterReconnect needs it to tell a SIP
    // side that left from one that never showed up.
    call->sipSeen = true;
    if (status == u"ringing") {
        if (incoming)
            return;
        recordCallEvent(CallEvent::ringing(call->id));
        if (CallContext *context = callContext(call->id))
            context->recordMark(CallContext::Mark::ringing, CallClock::now());
    } else if (status == u"active") {
        markConnected(call);
    } else if (status == u"hangup") {
        endCall(call->id, CallState::EndedBy::them);
    }
}

void CallLifecycle::onSipLeft(const std::shared_ptr<LiveCall> &call)
{
    if (isLive(call))
        endCall(call->id, CallState::EndedBy::them);
}

void CallLifecycle::onMediaReconnecting(const std::shared_ptr<LiveCall> &call, QUuid uuid, bool incoming,
                                        double seconds)
{
    if (!isLive(call))
        return;
    // Seconds become whole milliseconds: 2.5 gives 2500, and any smaller fraction is cut off.
    const QDateTime until = QDateTime::currentDateTimeUtc().addMSecs(qint64(seconds * 1000));
    recordCallEvent(CallEvent::reconnecting(call->id, until));
    // Each reconnection gets its own count, raised before its watch starts.
    ++call->reconnectSpell;
    detach(watchWhileReconnecting(call, uuid, incoming));
}

QCoro::Task<> CallLifecycle::confirmAfterReconnect(std::shared_ptr<LiveCall> call, QUuid uuid, bool incoming,
                                                   bool sipPresent)
{
    if (!isLive(call))
        co_return;
    recordCallEvent(CallEvent::reconnected(call->id));
    // A SIP side that was seen before and is now absent has left, so the call ends without asking
    // the server. If it was never seen, its absence proves nothing and the record is read instead.
    if (call->sipSeen && !sipPresent) {
        endCall(call->id, CallState::EndedBy::them);
        co_return;
    }
    // Is the call still running on the server? Through the call's own client: a refusal here
    // never ends the session.
    co_await readCallStatus(call, uuid, incoming);
}

void CallLifecycle::onMediaDisconnected(const std::shared_ptr<LiveCall> &call, const QString &reason)
{
    if (!isLive(call))
        return;
    // Only the first reason is kept, and only for a call that had joined. It must be written
    // before endCall, which puts the context into the quality report and then removes it.
    if (CallContext *context = callContext(call->id); context && context->joined && !context->disconnect)
        context->disconnect = reason;
    endCall(call->id, CallState::EndedBy::them);
}

void CallLifecycle::onSoundSystemLost(const std::shared_ptr<LiveCall> &call)
{
    if (!isLive(call))
        return;
    // The room waits for the sound server rather than reconnecting: the call no longer says
    // "Reconnecting…", and the person learns what it waits for.
    recordCallEvent(CallEvent::reconnected(call->id));
    showCallToast(PlatformWords::soundSystemUnreachable(), true);
}

void CallLifecycle::onDevicesChanged()
{
    // A running count makes each report a new value, even when several follow each other.
    setAudioDeviceChanges(m_audioDeviceChanges + 1);
}

void CallLifecycle::onDeviceMissing(const std::shared_ptr<LiveCall> &call, AudioDeviceKind kind)
{
    if (isLive(call))
        showCallToast(CallControlWords::deviceMissing(kind), false);
}

void CallLifecycle::onRemoteAudio(const std::shared_ptr<LiveCall> &call)
{
    if (!isLive(call))
        return;
    if (CallContext *context = callContext(call->id))
        context->recordMark(CallContext::Mark::remoteAudio, CallClock::now());
}

void CallLifecycle::noteNetwork(const std::optional<QString> &kind)
{
    m_contexts.networkChanged(kind, CallClock::now());
}

void CallLifecycle::notePower()
{
    const std::optional<int> level = m_powerState.thermalLevel();
    // Without a thermal reading the name is passed as none, while low power mode is still
    // reported.
    m_contexts.powerChanged(m_powerState.lowPowerMode(), level ? CallContext::thermalName(*level) : std::nullopt);
}

} // namespace ostrane::coordinator
