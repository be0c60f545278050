#pragma once

#include "foundation/json/JsonCodec.h"

#include <QHashFunctions>
#include <QList>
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

inline size_t qHash(TargetKind kind, size_t seed = 0)
{
    return ::qHash(int(kind), seed);
}

/// "Extension", "Ring group", "Call queue", … : one target of the kind.
QString targetKindTitle(TargetKind kind);

/// "Extensions", "Ring groups", …; "Voicemail" and "Phone number" stay singular.
QString targetKindPluralTitle(TargetKind kind);

/// Where the account lists targets of the kind: "extension-directory" (a whole path) for
/// extensions, a sub-path of the account for the others, empty for phone numbers (no list).
QString targetKindListPath(TargetKind kind);

/// The nine kinds, in their order.
QList<TargetKind> allTargetKinds();

/// The kind's word in a target key and in the history's "through" filter: "extension",
/// "ring_group", "queue", "auto_attendant", "voicemail", "call_flow", "phone_number",
/// "sip_trunk", "callback_list".
QString targetKindWord(TargetKind kind);

/// The kind whose word is exactly `word`; none for any other text.
std::optional<TargetKind> targetKindFromWord(const QString &word);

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

    /// The entry's name, unless it is empty or merely repeats the number; then the kind's title
    /// and the number ("Phone number +14805550123", "Voicemail").
    QString label() const;
};

} // namespace ostrane
