#pragma once

#include "calling/device/CallingDeviceRecord.h"
#include "coordinator/Listening.h"
#include "coordinator/Offer.h"
#include "coordinator/registration/Microphone.h"
#include "foundation/api/APIClient.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace ostrane {
class MacToasts;
} // namespace ostrane

namespace ostrane::coordinator {

/// What the call lifecycle needs of the coordinator that owns it: the offers it answers and the
/// ringing that follows its calls, the registration and microphone permission its calls need,
/// the per-call hand-off and listening state kept by call control, and where its toasts go.
class CallsContext
{
public:
    virtual ~CallsContext() = default;

    // The offers and what rings.
    virtual const QList<Offer> &offers() const = 0;
    virtual void reconcileOffers() = 0;
    virtual void updateRinging() = 0;

    // The registration.
    virtual const std::optional<CallingDeviceRecord> &device() const = 0;
    virtual Microphone microphone() const = 0;
    /// A required update blocks calling.
    virtual bool updateRequired() const = 0;
    /// The incoming loop's client; none while no loop runs.
    virtual const std::optional<APIClient> &syncClient() const = 0;
    /// Registers this computer again after its credential was refused.
    virtual QCoro::Task<CallingDeviceRecord> recoverDevice() = 0;
    /// The same with nothing waiting for it.
    virtual void recoverDeviceInBackground() = 0;

    // Call control's per-call state.
    /// The call is a listen session.
    virtual bool isListening(const QString &callId) const = 0;
    virtual void startListening(const QString &callId, const Listening &listening) = 0;
    /// The call was parked from here (its ended entry keeps the park text longer).
    virtual bool isParked(const QString &callId) const = 0;
    virtual bool isHandedOff(const QString &callId) const = 0;
    /// Settles the call's hand-offs as it ends.
    virtual void callEnded(const QString &callId, bool byThem) = 0;
    virtual void callConnected(const QString &callId) = 0;
    virtual void callDismissed(const QString &callId) = 0;

    virtual MacToasts *toasts() const = 0;
};

} // namespace ostrane::coordinator
