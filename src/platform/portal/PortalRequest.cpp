/*
 * Carries one portal call from sending to its answer as a coroutine. The random token fixes the
 * request object's path, so send() can subscribe to the Response before the call leaves. It then
 * waits for the method reply and, unless onResponse() has already stored an answer, for
 * answered().
 */
#include "platform/portal/PortalRequest.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QUuid>

#include <QCoro/QCoroDBus>
#include <QCoro/QCoroSignal>

Q_LOGGING_CATEGORY(lcPortalRequest, "ostrane.platform.portal")

namespace ostrane {

namespace {

const QString kRequestInterface = QStringLiteral("org.freedesktop.portal.Request");
const QString kResponse = QStringLiteral("Response");

} // namespace

PortalRequest::PortalRequest(QDBusConnection bus, QString service, QObject *parent)
    : QObject(parent)
    , m_bus(std::move(bus))
    , m_service(std::move(service))
    , m_token(u"ostrane_"_qs + QUuid::createUuid().toString(QUuid::Id128))
{
}

QString PortalRequest::portalPath()
{
    return QStringLiteral("/org/freedesktop/portal/desktop");
}

QString PortalRequest::requestPath() const
{
    // The unique name ":1.42" loses its colon and has its dot replaced, which gives "1_42" as the
    // path element.
    QString sender = m_bus.baseService().mid(1);
    sender.replace(u'.', u'_');
    return portalPath() + u"/request/"_qs + sender + u'/' + m_token;
}

QDBusMessage PortalRequest::call(const QString &interface, const QString &method) const
{
    return QDBusMessage::createMethodCall(m_service, portalPath(), interface, method);
}

QCoro::Task<std::optional<PortalRequest::Response>> PortalRequest::send(QDBusMessage call)
{
    const QString path = requestPath();
    m_bus.connect(m_service, path, kRequestInterface, kResponse, this, SLOT(onResponse(uint, QVariantMap)));
    // The object can be deleted while the call is pending; the coroutine then ends without
    // touching its members.
    QPointer self(this);
    const QDBusMessage reply = co_await m_bus.asyncCall(call);
    if (!self)
        co_return std::nullopt;
    if (reply.type() != QDBusMessage::ReplyMessage) {
        qCInfo(lcPortalRequest) << "no portal answered" << call.interface() << call.member() << reply.errorName();
        m_bus.disconnect(m_service, path, kRequestInterface, kResponse, this, SLOT(onResponse(uint, QVariantMap)));
        co_return std::nullopt;
    }
    // The Response can arrive before the method reply, and waiting for a signal that was already
    // emitted would not end.
    if (!m_answer)
        co_await qCoro(this, &PortalRequest::answered);
    co_return m_answer;
}

void PortalRequest::onResponse(uint response, const QVariantMap &results)
{
    m_answer = Response{response, results};
    Q_EMIT answered();
}

} // namespace ostrane
