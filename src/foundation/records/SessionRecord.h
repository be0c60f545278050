#pragma once

#include "foundation/json/JsonCodec.h"

#include <QString>

namespace ostrane {

/// The token in use and where it was issued; stored as one JSON object in the keychain.
struct SessionRecord {
    /// The API base address the token was issued for.
    QString server;
    QString access_token;
    /// As the server sent it; a text QuorvelDate cannot read counts as already past.
    QString expires_at;
    bool operator==(const SessionRecord &) const = default;
};
OSTRANE_JSON_RECORD(SessionRecord, server, access_token, expires_at)

} // namespace ostrane
