#include "platform/microphone/DevicePortal.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QLoggingCategory>
#include <QUuid>

#include <QCoro/QCoroDBus>
#include <QCoro/QCoroSignal>

Q_LOGGING_CATEGORY(lcDevicePortal, "ostrane.platform.microphone")

namespace ostrane {

namespace {

const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kRequestInterface = QStringLiteral("org.freedesktop.portal.Request");

} // namespace

DevicePortal::DevicePortal(QDBusConnection bus, QString service, QObject *parent)
    : QObject(parent)
    , m_bus(std::move(bus))
    , m_service(std::move(service))
{
}

QCoro::Task<bool> DevicePortal::accessMicrophone()
{
    // The request object's path is known before the call (the sender and our token), so the
    // answer is listened for before it can be sent.
    const QString token = u"ostrane_"_qs + QUuid::createUuid().toString(QUuid::Id128);
    QString sender = m_bus.baseService().mid(1);
    sender.replace(u'.', u'_');
    const QString requestPath = kPortalPath + u"/request/"_qs + sender + u'/' + token;
    m_bus.connect(m_service, requestPath, kRequestInterface, QStringLiteral("Response"), this,
                  SLOT(onResponse(uint, QVariantMap)));

    QDBusMessage call = QDBusMessage::createMethodCall(
        m_service, kPortalPath, QStringLiteral("org.freedesktop.portal.Device"), QStringLiteral("AccessDevice"));
    call << uint(QCoreApplication::applicationPid()) << QStringList{QStringLiteral("microphone")}
         << QVariantMap{{QStringLiteral("handle_token"), token}};
    QPointer self(this);
    const QDBusMessage reply = co_await m_bus.asyncCall(call);
    if (!self)
        co_return false;
    if (reply.type() != QDBusMessage::ReplyMessage) {
        qCWarning(lcDevicePortal) << "the device portal did not answer:" << reply.errorName();
        m_bus.disconnect(m_service, requestPath, kRequestInterface, QStringLiteral("Response"), this,
                         SLOT(onResponse(uint, QVariantMap)));
        co_return false;
    }
    if (m_answer)
        co_return *m_answer;
    const auto allowed = co_await qCoro(this, &DevicePortal::answered);
    co_return allowed;
}

void DevicePortal::onResponse(uint response, const QVariantMap &results)
{
    Q_UNUSED(results)
    m_answer = response == 0;
    Q_EMIT answered(*m_answer);
}

} // namespace ostrane
