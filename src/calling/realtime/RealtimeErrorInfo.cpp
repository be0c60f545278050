/*
 * Supplies the errors that the client raises itself, sorts out which errors concern the token, and
 * converts errors from and to JSON. RealtimeConnection treats both kinds alike, so a local timeout
 * passes through the same retry paths as an error from the service.
 */
#include "calling/realtime/RealtimeErrorInfo.h"

namespace ostrane {

RealtimeErrorInfo::RealtimeErrorInfo(int code, int statusCode, QString message)
    : code(code)
    , statusCode(statusCode)
    , message(std::move(message))
{
}

bool RealtimeErrorInfo::isTokenError() const
{
    // Covers 40140 to 40149; 40150 is already outside.
    if (code >= 40140 && code < 40150)
        return true;
    // Code 0 is what decode() leaves when the service names none, so a bare 401 counts as a token
    // error, while a 401 with some other specific code does not.
    return statusCode == 401 && (code == 0 || code == 40100);
}

RealtimeErrorInfo RealtimeErrorInfo::disconnected()
{
    return {80003, 400, QStringLiteral("Connection to server temporarily unavailable")};
}

RealtimeErrorInfo RealtimeErrorInfo::suspended()
{
    return {80002, 400, QStringLiteral("Connection to server unavailable")};
}

RealtimeErrorInfo RealtimeErrorInfo::closed()
{
    return {80017, 400, QStringLiteral("Connection closed")};
}

RealtimeErrorInfo RealtimeErrorInfo::connectionTimeout()
{
    return {80003, 408, QStringLiteral("Timed out waiting for the server to connect")};
}

RealtimeErrorInfo RealtimeErrorInfo::idleTimeout(int milliseconds)
{
    return {
        80003, 408,
        QStringLiteral("No activity seen from realtime in %1ms; assuming connection has dropped").arg(milliseconds)};
}

RealtimeErrorInfo RealtimeErrorInfo::tokenRequestTimeout()
{
    return {40170, 401, QStringLiteral("Timed out waiting for a token")};
}

RealtimeErrorInfo RealtimeErrorInfo::authFailed(const RealtimeErrorInfo &cause)
{
    // Only 403 survives as a status; for example, a cause with 500 becomes 401. The code 80019
    // keeps the result from being a token error itself, whatever the cause was.
    RealtimeErrorInfo error(80019, cause.statusCode == 403 ? 403 : 401,
                            QStringLiteral("Token request failed: %1").arg(cause.message));
    // The original error stays reachable here, since its code is not part of the new one.
    error.cause = std::make_shared<const RealtimeErrorInfo>(cause);
    return error;
}

RealtimeErrorInfo RealtimeErrorInfo::attachTimeout()
{
    return {90007, 408, QStringLiteral("Channel attach timed out")};
}

RealtimeErrorInfo RealtimeErrorInfo::detachedByServer()
{
    return {90001, 500, QStringLiteral("Channel detached by the server")};
}

RealtimeErrorInfo RealtimeErrorInfo::untrustedServer()
{
    return {80000, 495, QStringLiteral("The service's certificate was refused")};
}

namespace json {

RealtimeErrorInfo Codec<RealtimeErrorInfo>::decode(const QJsonValue &value)
{
    if (!value.isObject())
        failType("an object", value);
    const QJsonObject object = value.toObject();
    RealtimeErrorInfo error;
    // A code or status that decodes to nothing becomes 0, and a message likewise becomes empty, so
    // a sparse error object is still usable.
    error.code = int(Codec<std::optional<int>>::decode(object.value(u"code")).value_or(0));
    error.statusCode = int(Codec<std::optional<int>>::decode(object.value(u"statusCode")).value_or(0));
    error.message = Codec<std::optional<QString>>::decode(object.value(u"message")).value_or(QString());
    return error;
}

// The cause is not written, so an error that is encoded and decoded again comes back without it.
QJsonValue Codec<RealtimeErrorInfo>::encode(const RealtimeErrorInfo &error)
{
    return QJsonObject{{QStringLiteral("code"), error.code},
                       {QStringLiteral("statusCode"), error.statusCode},
                       {QStringLiteral("message"), error.message}};
}

} // namespace json

} // namespace ostrane
