#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

namespace ostrane::test {

/// The id of the call that offeredCallJson() describes by default.
inline QString offeredCallId()
{
    return QStringLiteral("8f14e45f-ceea-467f-a0e6-4b2c1a5d0e7c");
}

/// A call offered to this computer as the server sends it: every required key, no optional one.
inline QJsonObject offeredCallJson(const QString &id = offeredCallId())
{
    return QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("direction"), QStringLiteral("inbound")},
                       {QStringLiteral("status"), QStringLiteral("ringing")},
                       {QStringLiteral("line_id"), QStringLiteral("L1")},
                       {QStringLiteral("from_number"), QStringLiteral("+15551230000")},
                       {QStringLiteral("to_number"), QStringLiteral("101")},
                       {QStringLiteral("created_at"), QStringLiteral("2026-01-02T03:04:05Z")},
                       {QStringLiteral("expires_at"), QStringLiteral("2099-01-01T00:00:00Z")},
                       {QStringLiteral("accepted_here"), false}};
}

/// The `data` of GET calling/endpoint/calls.
inline QJsonObject endpointCallsJson(const QJsonArray &calls)
{
    return QJsonObject{{QStringLiteral("endpoint_id"), QStringLiteral("00000000-0000-4000-8000-000000000001")},
                       {QStringLiteral("calls"), calls}};
}

} // namespace ostrane::test
