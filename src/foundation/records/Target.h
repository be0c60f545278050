#pragma once

#include "foundation/json/FieldHash.h"
#include "foundation/json/JsonCodec.h"

#include <QString>

#include <optional>

namespace ostrane {

/// A routing destination of forwarding rules, ring-group members, no-answer actions and phone
/// numbers. `type` names its kind ("extension", "ring_group", "queue", "auto_attendant",
/// "voicemail", "call_flow", "phone_number", "sip_trunk", "callback_list"; other kinds are kept
/// as sent). A "phone_number" target carries the `id` of one of the account's numbers, or a
/// typed `number` and no `id`. Encodes with absent members left out.
struct Target {
    QString type;
    std::optional<QString> id;
    std::optional<QString> number;
    bool operator==(const Target &) const = default;
};
OSTRANE_JSON_RECORD(Target, type, id, number)

inline size_t qHash(const Target &target, size_t seed = 0)
{
    return json::hashFields(target, seed);
}

} // namespace ostrane
