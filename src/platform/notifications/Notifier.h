#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

namespace ostrane {

/// The application's way to the desktop's notifications: the freedesktop notification service
/// (org.freedesktop.Notifications) on the session bus. That service keeps no permission per
/// application: anything on the bus may show notifications, so the application counts as
/// allowed exactly while a notification service is there to show them, and as refused when
/// none runs and none can be started. Main thread.
class Notifier : public QObject
{
    Q_OBJECT

public:
    /// The permission states of a notification centre; this desktop answers only `denied` and
    /// `authorized`.
    enum class Authorization { notDetermined, denied, authorized, provisional, ephemeral };
    Q_ENUM(Authorization)

    explicit Notifier(QDBusConnection bus = QDBusConnection::sessionBus(), QObject *parent = nullptr);

    /// A fake notifier never touches the desktop's service and counts as allowed.
    bool fake() const { return m_fake; }
    void setFake(bool fake) { m_fake = fake; }

    /// Whether notifications can be shown now: a notification service owns its name on the
    /// bus, or the bus can start one. Never fails: no bus, or no answer, is `denied`.
    QCoro::Task<Authorization> authorizationStatus();
    /// Asks for permission to show alerts with sounds. The service asks nobody, so there is
    /// nothing to wait for; callers read authorizationStatus() afterwards.
    QCoro::Task<> requestAuthorization();
    /// Opens the desktop's notification settings where it has a settings program that shows
    /// them; does nothing elsewhere.
    static void openSettings();

    static QString serviceName() { return QStringLiteral("org.freedesktop.Notifications"); }

private:
    static QCoro::Task<Authorization> readAuthorization(QDBusConnection bus);

    QDBusConnection m_bus;
    bool m_fake = false;
};

} // namespace ostrane
