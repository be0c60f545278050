#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QVariantMap>

#include <QCoro/QCoroTask>

#include <optional>

namespace ostrane {

/// The desktop's device portal (org.freedesktop.portal.Device), through which a sandboxed
/// program asks the person for a microphone: AccessDevice, then the Response of its request
/// object. One request per object.
class DevicePortal final : public QObject
{
    Q_OBJECT

public:
    explicit DevicePortal(QDBusConnection bus = QDBusConnection::sessionBus(),
                          QString service = QStringLiteral("org.freedesktop.portal.Desktop"),
                          QObject *parent = nullptr);

    /// Asks for the microphone; false when the person refuses, the dialog is dismissed or no
    /// portal answers.
    QCoro::Task<bool> accessMicrophone();

Q_SIGNALS:
    void answered(bool allowed);

private Q_SLOTS:
    void onResponse(uint response, const QVariantMap &results);

private:
    QDBusConnection m_bus;
    QString m_service;
    std::optional<bool> m_answer;
};

} // namespace ostrane
