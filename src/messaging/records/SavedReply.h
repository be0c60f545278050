#pragma once

#include "foundation/json/JsonCodec.h"

#include <QString>

namespace ostrane {

/// A reusable reply text of the account; identified by the server's `id`.
struct SavedReply {
    QString id;
    QString name;
    QString body;
    bool operator==(const SavedReply &) const = default;
};
OSTRANE_JSON_RECORD(SavedReply, id, name, body)

} // namespace ostrane
