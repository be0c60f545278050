#pragma once

#include "foundation/json/JsonCodec.h"

#include <QString>

#include <optional>

namespace ostrane {

/// The kinds of routing target, in the order the pickers list them.
enum class TargetKind {
    phoneExtension,
    ringGroup,
    queue,
    autoAttendant,
    voicemail,
    callFlow,
    phoneNumber,
    sipTrunk,
    callbackList
};

/// "Extension", "Ring group", "Call queue", … : one target of the kind.
QString targetKindTitle(TargetKind kind);

/// The kind's word in a target key and in the history's "through" filter: "extension",
/// "ring_group", "queue", "auto_attendant", "voicemail", "call_flow", "phone_number",
/// "sip_trunk", "callback_list".
QString targetKindWord(TargetKind kind);

/// One routing target as the lists of the account send it (`ring-groups`, `queues`, …).
struct RoutingResource {
    QString id;
    std::optional<QString> name;
    std::optional<QString> display_name;
    std::optional<QString> number;
    std::optional<bool> shared;
    bool operator==(const RoutingResource &) const = default;
};
OSTRANE_JSON_RECORD(RoutingResource, id, name, display_name, number, shared)

/// One routing target as the program keeps it.
struct RoutingEntry {
    TargetKind kind = TargetKind::phoneExtension;
    QString id;
    QString name;
    std::optional<QString> number;
    bool shared = true;
    bool operator==(const RoutingEntry &) const = default;

    /// The resource as a target of `kind`: named by the first present of `name`,
    /// `display_name` and `number`, else the kind's title; shared unless it says otherwise.
    static RoutingEntry from(const RoutingResource &resource, TargetKind kind);

    /// The target's key, the kind word, ":" and the id ("ring_group:rg-1").
    QString key() const;
};

} // namespace ostrane
