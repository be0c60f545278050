#pragma once

#include "calling/endpoint/MobileCall.h"
#include "foundation/json/JsonCodec.h"
#include "support/calling/CallJson.h"

#include <QJsonArray>
#include <QJsonObject>

namespace ostrane::test {

/// An offered call as the server sends it, with the keys the test changes.
inline QJsonObject offered(const QString &id, const QJsonObject &changes = {})
{
    QJsonObject call = offeredCallJson(id);
    for (auto it = changes.begin(); it != changes.end(); ++it)
        call.insert(it.key(), it.value());
    return call;
}

/// Calls as the server sends them, decoded as a snapshot delivers them.
inline QList<MobileCall> calls(const QJsonArray &array)
{
    QList<MobileCall> out;
    for (const auto &value : array)
        out.append(json::decode<MobileCall>(value));
    return out;
}

} // namespace ostrane::test
