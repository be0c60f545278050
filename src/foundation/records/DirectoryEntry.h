#pragma once

#include "foundation/json/FieldHash.h"
#include "foundation/json/JsonCodec.h"

#include <QString>

#include <optional>

namespace ostrane {

/// One person or extension of the account's extension directory, shown as a coworker;
/// identified by `id`.
struct DirectoryEntry {
    QString id;
    std::optional<QString> number;
    QString display_name;
    std::optional<bool> dnd;
    /// The coworker's calls are being forwarded.
    std::optional<bool> forwarding;
    bool operator==(const DirectoryEntry &) const = default;
};
OSTRANE_JSON_RECORD(DirectoryEntry, id, number, display_name, dnd, forwarding)

inline size_t qHash(const DirectoryEntry &entry, size_t seed = 0)
{
    return json::hashFields(entry, seed);
}

} // namespace ostrane
