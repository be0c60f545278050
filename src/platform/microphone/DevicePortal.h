#pragma once

#include <QDBusConnection>
#include <QString>

#include <QCoro/QCoroTask>

namespace ostrane {

/// The desktop's device portal (org.freedesktop.portal.Device), through which a sandboxed
/// program asks the person for a microphone: AccessDevice, then the Response of its request
/// object.
class DevicePortal final
{
public:
    explicit DevicePortal(QDBusConnection bus = QDBusConnection::sessionBus(),
                          QString service = QStringLiteral("org.freedesktop.portal.Desktop"));

    /// Asks for the microphone; false when the person refuses, the dialog is dismissed or no
    /// portal answers.
    QCoro::Task<bool> accessMicrophone();

private:
    QDBusConnection m_bus;
    QString m_service;
};

} // namespace ostrane
