#include "platform/notifications/Notifier.h"

#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QLoggingCategory>
#include <QProcess>
#include <QStandardPaths>

#include <QCoro/QCoroDBus>

Q_LOGGING_CATEGORY(lcNotifier, "ostrane.platform.notifications")

namespace ostrane {

namespace {

QDBusMessage busCall(const QString &method)
{
    return QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                          QStringLiteral("org.freedesktop.DBus"), method);
}

} // namespace

Notifier::Notifier(QDBusConnection bus, QObject *parent)
    : QObject(parent)
    , m_bus(std::move(bus))
{
}

QCoro::Task<Notifier::Authorization> Notifier::authorizationStatus()
{
    if (m_fake)
        co_return Authorization::authorized;
    // The answer needs nothing of this object: it is read on a copy of the bus.
    const Authorization status = co_await readAuthorization(m_bus);
    co_return status;
}

QCoro::Task<Notifier::Authorization> Notifier::readAuthorization(QDBusConnection bus)
{
    if (!bus.isConnected())
        co_return Authorization::denied;
    QDBusMessage hasOwner = busCall(QStringLiteral("NameHasOwner"));
    hasOwner << serviceName();
    const QDBusMessage owned = co_await bus.asyncCall(hasOwner);
    if (owned.type() == QDBusMessage::ReplyMessage && owned.arguments().value(0).toBool())
        co_return Authorization::authorized;
    const QDBusMessage activatable = co_await bus.asyncCall(busCall(QStringLiteral("ListActivatableNames")));
    if (activatable.type() == QDBusMessage::ReplyMessage
        && activatable.arguments().value(0).toStringList().contains(serviceName()))
        co_return Authorization::authorized;
    qCInfo(lcNotifier) << "No notification service on the session bus: notifications are off";
    co_return Authorization::denied;
}

QCoro::Task<> Notifier::requestAuthorization()
{
    co_return;
}

void Notifier::openSettings()
{
    // The desktops' settings programs that open on their notifications page; a fixed command.
    const QString gnome = QStandardPaths::findExecutable(QStringLiteral("gnome-control-center"));
    if (!gnome.isEmpty()) {
        QProcess::startDetached(gnome, {QStringLiteral("notifications")});
        return;
    }
    const QString plasma = QStandardPaths::findExecutable(QStringLiteral("systemsettings"));
    if (!plasma.isEmpty()) {
        QProcess::startDetached(plasma, {QStringLiteral("kcm_notifications")});
        return;
    }
    qCInfo(lcNotifier) << "No settings program for notifications on this desktop";
}

} // namespace ostrane
