/*
 * Keeps a list of the numbers on screen, which Notify fills and close() empties, and signals
 * clients when an entry goes. CloseNotification from the bus and invoke() from a test both end in
 * close(), so removal and its signal have one path.
 */
#include "support/platform/NotificationServer.h"

#include <QUuid>

namespace ostrane::test {

namespace {

const auto kPath = QStringLiteral("/org/freedesktop/Notifications");

QString uniqueSuffix()
{
    return QUuid::createUuid().toString(QUuid::Id128);
}

} // namespace

NotificationServer::NotificationServer(QStringList capabilities)
    : m_bus(
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("notifications-") + uniqueSuffix()))
    , m_service(QStringLiteral("app.ostrane.test.Notifications") + uniqueSuffix())
    , m_capabilities(std::move(capabilities))
{
    m_registered = m_bus.registerService(m_service)
        && m_bus.registerObject(kPath, this, QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals);
}

NotificationServer::~NotificationServer()
{
    m_bus.unregisterObject(kPath);
    m_bus.unregisterService(m_service);
    QDBusConnection::disconnectFromBus(m_bus.name());
}

QStringList NotificationServer::GetCapabilities()
{
    ++m_capabilityAsks;
    return m_capabilities;
}

uint NotificationServer::Notify(const QString &appName, uint replacesId, const QString &, const QString &summary,
                                const QString &body, const QStringList &actions, const QVariantMap &hints, int timeout)
{
    // Numbers start at 1, so a replacesId of 0 matches nothing on screen and draws a new one.
    // After a first call returns 1, replacesId 1 returns 1 again while it is shown, but 2 once it
    // was closed.
    const uint id = m_onScreen.contains(replacesId) ? replacesId : m_next++;
    if (!m_onScreen.contains(id))
        m_onScreen.append(id);
    m_posted.append({appName, replacesId, summary, body, actions, hints, timeout, id});
    return id;
}

void NotificationServer::CloseNotification(uint id)
{
    close(id);
}

void NotificationServer::invoke(uint id, const QString &actionKey)
{
    Q_EMIT ActionInvoked(id, actionKey);
    close(id);
}

void NotificationServer::close(uint id)
{
    // Closing an unknown or already closed number emits nothing.
    if (m_onScreen.removeAll(id) > 0)
        Q_EMIT NotificationClosed(id, 2);
}

} // namespace ostrane::test
