/*
 * Asks the portal for the microphone in one AccessDevice call and reduces its outcome to yes or
 * no.
 */
#include "platform/microphone/DevicePortal.h"

#include "platform/portal/PortalRequest.h"

#include <QCoreApplication>

namespace ostrane {

DevicePortal::DevicePortal(QDBusConnection bus, QString service)
    : m_bus(std::move(bus))
    , m_service(std::move(service))
{
}

QCoro::Task<bool> DevicePortal::accessMicrophone()
{
    PortalRequest request(m_bus, m_service);
    QDBusMessage call = request.call(QStringLiteral("org.freedesktop.portal.Device"), QStringLiteral("AccessDevice"));
    // The portal names its request object after handle_token, so the token must come from the same
    // request that awaits the Response.
    call << uint(QCoreApplication::applicationPid()) << QStringList{QStringLiteral("microphone")}
         << QVariantMap{{QStringLiteral("handle_token"), request.token()}};
    const std::optional<PortalRequest::Response> response = co_await request.send(call);
    co_return response && response->code == PortalRequest::kSuccess;
}

} // namespace ostrane
