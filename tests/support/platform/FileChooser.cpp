/*
 * Answers the portal's OpenFile call in two steps: the slot records the request and returns a
 * request path at once, and a zero timer later sends the Response signal on that path and emits
 * opened(). The constructor claims the service name and object path on the shared session bus
 * connection, and the destructor gives both back.
 */
#include "support/platform/FileChooser.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QTimer>
#include <QUuid>

namespace ostrane::test {

namespace {

const auto portalPath = QStringLiteral("/org/freedesktop/portal/desktop");

} // namespace

FileChooser::FileChooser()
    : m_service(QStringLiteral("app.ostrane.test.Files") + QUuid::createUuid().toString(QUuid::Id128))
{
    FileChooserPortal::registerTypes();
    auto bus = QDBusConnection::sessionBus();
    m_registered =
        bus.registerService(m_service) && bus.registerObject(portalPath, this, QDBusConnection::ExportAllSlots);
}

FileChooser::~FileChooser()
{
    auto bus = QDBusConnection::sessionBus();
    bus.unregisterObject(portalPath);
    bus.unregisterService(m_service);
}

QDBusObjectPath FileChooser::OpenFile(const QString &parentWindow, const QString &title, const QVariantMap &options)
{
    Asked asked{parentWindow, title, options.value(QStringLiteral("multiple")).toBool(),
                qdbus_cast<QList<FileFilter>>(options.value(QStringLiteral("filters"))),
                options.value(QStringLiteral("handle_token")).toString()};
    m_asked.append(asked);
    // The request object is named after the caller and its token; the answer follows the reply.
    // A call from this very process may come without the bus's sender field.
    QString sender = message().service().startsWith(u':') ? message().service() : connection().baseService();
    // Turns the unique bus name into a path element: caller :1.42 with token t1 gets
    // /org/freedesktop/portal/desktop/request/1_42/t1.
    sender = sender.mid(1);
    sender.replace(u'.', u'_');
    const QString requestPath = portalPath + QStringLiteral("/request/") + sender + u'/' + asked.token;
    // Copied now, so a test that changes uris before the timer fires does not alter this answer.
    const std::optional<QStringList> chosen = uris;
    QTimer::singleShot(0, this, [this, requestPath, chosen] {
        QDBusMessage response = QDBusMessage::createSignal(
            requestPath, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
        // A list that is set but empty still answers 0 with uris; only nullopt gives 1 and an
        // empty map.
        response << uint(chosen ? 0 : 1) << (chosen ? QVariantMap{{QStringLiteral("uris"), *chosen}} : QVariantMap{});
        QDBusConnection::sessionBus().send(response);
        Q_EMIT opened();
    });
    return QDBusObjectPath(requestPath);
}

} // namespace ostrane::test
