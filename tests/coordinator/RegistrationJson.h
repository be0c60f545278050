/*
 * Builds the JSON that scripts registration with a stub API: the options answer, a granted
 * registration and an error answer, next to the request paths they are routed on. The answers are
 * tied together by lineId, which the options list as their single line and a registration names
 * unless told otherwise.
 */
#pragma once

#include "support/StubApiServer.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QUuid>

namespace ostrane::test {

// The calling registration's requests and answers, as the tests of the registration script them.

inline const QString optionsPath = QStringLiteral("calling/options");
inline const QString endpointsPath = QStringLiteral("calling/endpoints");
inline const QString endpointPath = QStringLiteral("calling/endpoint");
inline const QString renewPath = QStringLiteral("calling/endpoint/renew");
inline const QString lineId = QStringLiteral("L1");

inline QJsonObject optionsJson(bool available = true, bool incoming = false)
{
    return QJsonObject{
        {u"available"_qs, available},
        {u"incoming_available"_qs, incoming},
        {u"lines"_qs,
         QJsonArray{
             QJsonObject{{u"id"_qs, lineId}, {u"number"_qs, u"+15550001111"_qs}, {u"display_name"_qs, u"Front"_qs}}}}};
}

// Each call draws a new random id, so keep the returned object when a later check compares ids.
// `expires` moves only expires_at; quorvel_expires_at stays at 2030-01-05, earlier than the
// default.
inline QJsonObject registrationJson(const QString &credential = u"new-secret"_qs, const QString &line = lineId,
                                    const QString &expires = u"2030-06-01T00:00:00Z"_qs)
{
    return QJsonObject{{u"id"_qs, QUuid::createUuid().toString(QUuid::WithoutBraces)},
                       {u"credential"_qs, credential},
                       {u"expires_at"_qs, expires},
                       {u"quorvel_expires_at"_qs, u"2030-01-05T12:00:00Z"_qs},
                       {u"line_id"_qs, line}};
}

inline StubResponse failure(int status)
{
    return StubResponse::json(status, QJsonObject{{u"error"_qs, QJsonObject{{u"message"_qs, u"Refused here."_qs}}}});
}

} // namespace ostrane::test
