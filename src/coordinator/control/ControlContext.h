#pragma once

#include "calling/device/CallingDeviceRecord.h"
#include "calling/model/CallEntry.h"
#include "calling/model/CallEvent.h"
#include "calling/model/CallParty.h"
#include "calling/model/CallState.h"
#include "coordinator/Admission.h"
#include "coordinator/Listening.h"
#include "coordinator/LiveCall.h"
#include "coordinator/OutgoingCall.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace ostrane {
class MacToasts;
class QuorvelSession;
class SyncScheduler;
} // namespace ostrane

namespace ostrane::coordinator {

/// What the call-control part needs of the coordinator that owns it: the calls and live calls
/// it acts on, the call operations it builds on (place, hold, resume, end, keys, events), the
/// registration and session its requests name, and where its toasts go.
class ControlContext
{
public:
    virtual ~ControlContext() = default;

    virtual const QList<CallEntry> &calls() const = 0;
    virtual const QHash<QString, std::shared_ptr<LiveCall>> &lives() const = 0;
    virtual bool isLive(const std::shared_ptr<LiveCall> &call) const = 0;
    /// Applies a call event to the list.
    virtual void recordCallEvent(const CallEvent &event) = 0;
    virtual QCoro::Task<> placeCall(QString to, CallParty party, std::optional<Admission> admission, QStringList rings,
                                    std::optional<Listening> listening) = 0;
    virtual bool startOutgoing(OutgoingCall outgoing) = 0;
    virtual QCoro::Task<bool> hold(QString callId) = 0;
    virtual QCoro::Task<bool> resume(QString callId) = 0;
    virtual void endCall(QString callId, CallState::EndedBy by) = 0;
    virtual void sendDigit(const QString &callId, const QString &key) = 0;
    virtual bool hasUsableDevice() const = 0;
    virtual const std::optional<CallingDeviceRecord> &device() const = 0;
    virtual QuorvelSession *session() const = 0;
    virtual SyncScheduler &scheduler() const = 0;
    virtual MacToasts *toasts() const = 0;
};

} // namespace ostrane::coordinator
