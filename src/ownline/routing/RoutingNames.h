#pragma once

#include "foundation/records/RoutingTarget.h"
#include "foundation/records/Target.h"

#include <QList>
#include <QMap>
#include <QString>

#include <optional>

namespace ostrane {

/// The routing targets of the account that a directory has read, by kind, each list in the
/// server's order. A kind never read and a kind read empty both give an empty list. A value.
struct RoutingNames {
    /// One kind with the entries a grouping kept.
    struct Group {
        TargetKind kind = TargetKind::phoneExtension;
        QList<RoutingEntry> entries;
        bool operator==(const Group &) const = default;
    };

    QMap<TargetKind, QList<RoutingEntry>> entries;

    QList<RoutingEntry> of(TargetKind kind) const { return entries.value(kind); }

    /// The entry a stored target points to: same kind (by the target's type word) and the very
    /// id; a target without an id, or of a type that is no kind, points to nothing. Its number
    /// is never used for matching.
    std::optional<RoutingEntry> findEntry(const Target &target) const;

    /// The requested kinds but phone numbers, in the given order, each with the entries whose
    /// id is not `excluding` and, when `numberedOnly`, that carry a number (extensions always
    /// pass); kinds left without an entry are left out.
    QList<Group> groups(const QList<TargetKind> &kinds, bool numberedOnly,
                        const std::optional<QString> &excluding = std::nullopt) const;

    bool operator==(const RoutingNames &) const = default;
};

} // namespace ostrane
