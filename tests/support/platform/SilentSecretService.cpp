/*
 * Takes calls to the Secret Service path and everything beneath it without replying, so a test can
 * see how a client copes with waiting. Construction claims a unique bus name and then points the
 * environment variable at it, so the object must exist before the client connects. Each call is
 * recorded first and then signalled.
 */
#include "support/platform/SilentSecretService.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QUuid>

namespace ostrane::test {

namespace {

const auto secretsPath = QStringLiteral("/org/freedesktop/secrets");

} // namespace

SilentSecretService::SilentSecretService()
    : m_service(QStringLiteral("app.ostrane.test.Secrets") + QUuid::createUuid().toString(QUuid::Id128))
{
    auto bus = QDBusConnection::sessionBus();
    m_registered =
        bus.registerService(m_service) && bus.registerVirtualObject(secretsPath, this, QDBusConnection::SubPath);
    qputenv("SECRET_SERVICE_BUS_NAME", m_service.toUtf8());
}

SilentSecretService::~SilentSecretService()
{
    qunsetenv("SECRET_SERVICE_BUS_NAME");
    auto bus = QDBusConnection::sessionBus();
    bus.unregisterObject(secretsPath, QDBusConnection::UnregisterTree);
    bus.unregisterService(m_service);
}

QString SilentSecretService::introspect(const QString &path) const
{
    Q_UNUSED(path);
    return {};
}

bool SilentSecretService::handleMessage(const QDBusMessage &message, const QDBusConnection &connection)
{
    Q_UNUSED(connection);
    // Appended before the signal, so a slot connected to called() already finds this call in
    // calls().
    m_calls.append(message.interface() + u'.' + message.member());
    Q_EMIT called();
    // True tells Qt D-Bus that the message was handled; false would make it send an error reply,
    // and the client would no longer be left waiting.
    return true; // taken, never answered
}

} // namespace ostrane::test
