// The coordinator's registration operations and state, kept by its registration part.

#include "coordinator/MacCallCoordinator.h"
#include "coordinator/registration/Registration.h"
#include "foundation/core/Detach.h"
#include "foundation/session/QuorvelSession.h"

namespace ostrane {

const std::optional<MobileCallingOptions> &MacCallCoordinator::options() const
{
    return m_registration->options();
}

// Empty when there is no registration, so callers must test it before use. The value can also
// change across a wait, which is why placeCall compares the registration id again after holding a
// call.
const std::optional<CallingDeviceRecord> &MacCallCoordinator::device() const
{
    return m_registration->device();
}

const std::optional<QString> &MacCallCoordinator::error() const
{
    return m_registration->error();
}

MacCallCoordinator::Microphone MacCallCoordinator::microphone() const
{
    return m_registration->microphone();
}

QDateTime MacCallCoordinator::now() const
{
    return m_registration->now();
}

// Starts the same work as bindTask but detaches it, so it returns without waiting for the binding
// to finish. Use bindTask where later steps depend on the result.
void MacCallCoordinator::bind(QuorvelSession *session)
{
    detach(m_registration->bind(session));
}

QCoro::Task<> MacCallCoordinator::bindTask(QuorvelSession *session)
{
    return m_registration->bind(session);
}

QCoro::Task<> MacCallCoordinator::refresh()
{
    return m_registration->refresh();
}

QCoro::Task<> MacCallCoordinator::turnOn(QString lineId, bool acknowledgeE911)
{
    // Only the line id is moved; the acknowledgement flag is passed through unchecked.
    return m_registration->turnOn(std::move(lineId), acknowledgeE911);
}

QCoro::Task<> MacCallCoordinator::turnOff()
{
    return m_registration->turnOff();
}

void MacCallCoordinator::forgetDevice()
{
    m_registration->forgetDevice();
}

QCoro::Task<CallingDeviceRecord> MacCallCoordinator::recoverDevice()
{
    return m_registration->recoverDevice();
}

std::optional<QString> MacCallCoordinator::registrationExpiry(const SessionRecord &record) const
{
    return m_registration->registrationExpiry(record);
}

// Calls a static function of the registration class, so it works even before m_registration is
// set.
QString MacCallCoordinator::installationID()
{
    return coordinator::Registration::installationID();
}

} // namespace ostrane
