#pragma once

#include "foundation/json/JsonCodec.h"

#include <QString>

#include <optional>

namespace ostrane {

/// A grant for one realtime channel, as POST calling/endpoint/realtime-token (and the tenant
/// channel's own grant request) return it. `token` is a secret: it is never logged.
struct RealtimeAuthorization {
    QString token;
    QString channel;
    std::optional<QString> expires_at;

    bool operator==(const RealtimeAuthorization &) const = default;
};
OSTRANE_JSON_RECORD(RealtimeAuthorization, token, channel, expires_at)

} // namespace ostrane
