/*
 * Claims a bus name for the first start and carries a later start's arguments to it. The answer of
 * claim() decides what follows: on `running` the caller uses handOver(), whose call reaches the
 * owner's Activate or Open slot and leaves there as opened(). Both slots check the caller's user
 * id before anything else. Both sides derive the object path from the name with the same function,
 * so they meet without further agreement.
 */
#include "platform/instance/SingleInstance.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QLoggingCategory>
#include <QRegularExpression>

#include <unistd.h>

Q_LOGGING_CATEGORY(lcInstance, "ostrane.platform.instance")

namespace ostrane {

namespace {

const auto kApplicationInterface = QStringLiteral("org.freedesktop.Application");
/// How long a later start waits for the running one.
constexpr int kHandOverMilliseconds = 10000;

} // namespace

SingleInstance::SingleInstance(QDBusConnection bus, QString name, QObject *parent)
    : QObject(parent)
    , m_bus(std::move(bus))
    , m_name(std::move(name))
{
}

SingleInstance::~SingleInstance()
{
    // A start that found the name taken registered nothing and must not undo the owner's
    // registration.
    if (m_owner) {
        m_bus.unregisterObject(objectPath(m_name));
        m_bus.unregisterService(m_name);
    }
}

QString SingleInstance::busName(const QString &reverseDomain)
{
    // Elements of letters, digits, "_" and "-", none starting with a digit; two at least.
    static const QRegularExpression valid(QStringLiteral("^[A-Za-z_-][A-Za-z0-9_-]*(\\.[A-Za-z_-][A-Za-z0-9_-]*)+$"));
    // 255 is D-Bus's limit for a name. "ostrane" fails for want of a second element, "app.2go"
    // because an element starts with a digit.
    if (reverseDomain.size() > 255 || !valid.match(reverseDomain).hasMatch())
        return {};
    return reverseDomain;
}

QString SingleInstance::objectPath(const QString &name)
{
    QString path = QLatin1Char('/') + name;
    // A path element may hold no hyphen: "app.my-tool" becomes "/app/my_tool".
    path.replace(u'.', u'/').replace(u'-', u'_');
    return path;
}

SingleInstance::Claim SingleInstance::claim()
{
    if (m_name.isEmpty() || !m_bus.isConnected() || !m_bus.interface())
        return Claim::alone;
    // Without queueing, a taken name is answered at once instead of giving this start a place in
    // line.
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = m_bus.interface()->registerService(
        m_name, QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
    if (!reply.isValid()) {
        qCWarning(lcInstance) << "Could not ask the session bus for the application's name:" << reply.error().name();
        return Claim::alone;
    }
    if (reply.value() != QDBusConnectionInterface::ServiceRegistered)
        return Claim::running;
    m_owner = true;
    if (!m_bus.registerObject(objectPath(m_name), this, QDBusConnection::ExportAllSlots))
        qCWarning(lcInstance) << "Could not serve the application interface; later starts cannot reach this one";
    return Claim::first;
}

bool SingleInstance::handOver(const QStringList &arguments)
{
    const QString path = objectPath(m_name);
    QDBusMessage call = arguments.isEmpty()
        ? QDBusMessage::createMethodCall(m_name, path, kApplicationInterface, QStringLiteral("Activate"))
        : QDBusMessage::createMethodCall(m_name, path, kApplicationInterface, QStringLiteral("Open"));
    if (!arguments.isEmpty())
        call << arguments;
    // The platform data, last argument of both methods; empty, but part of the signature the call
    // must match.
    call << QVariantMap();
    // Waiting with the event loop running keeps a caller on the same thread as the running
    // start (a test) from blocking it.
    const QDBusMessage reply = m_bus.call(call, QDBus::BlockWithGui, kHandOverMilliseconds);
    if (reply.type() == QDBusMessage::ReplyMessage)
        return true;
    qCWarning(lcInstance) << "The running application did not take the request:" << reply.errorName();
    return false;
}

bool SingleInstance::fromThisUser()
{
    // A direct call inside the process has no bus sender to look up.
    if (!calledFromDBus())
        return true;
    // The user id comes from the bus, not from anything the caller says about itself.
    const QDBusReply<uint> uid = connection().interface()->serviceUid(message().service());
    if (uid.isValid() && uid.value() == ::getuid())
        return true;
    sendErrorReply(QDBusError::AccessDenied, QStringLiteral("Only the same user can hand requests over."));
    return false;
}

void SingleInstance::Activate(const QVariantMap &)
{
    if (fromThisUser())
        Q_EMIT opened({});
}

void SingleInstance::Open(const QStringList &uris, const QVariantMap &)
{
    if (!fromThisUser())
        return;
    QStringList taken;
    for (const QString &uri : uris) {
        if (taken.size() == maxArguments)
            break;
        // An argument that is too long is skipped and uses up no place. Of 20 arguments with 2 too
        // long, the first 16 of the other 18 go on and 4 count as dropped.
        if (uri.size() <= maxArgumentLength)
            taken.append(uri);
    }
    if (taken.size() < uris.size())
        qCInfo(lcInstance) << "Dropped" << uris.size() - taken.size() << "of the arguments handed over";
    // Emitted even if nothing was taken; the receiver then sees the same empty list as for
    // Activate.
    Q_EMIT opened(taken);
}

void SingleInstance::ActivateAction(const QString &, const QVariantList &, const QVariantMap &)
{
    // The application offers no named actions; the request still brings it forward.
    Activate({});
}

} // namespace ostrane
