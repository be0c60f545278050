/*
 * Looks entries up in the lists held for each kind: a single one by a target's type and id, or
 * those of several kinds grouped in the order asked for. Both return copies, and a kind without a
 * list counts as an empty one.
 */
#include "ownline/routing/RoutingNames.h"

namespace ostrane {

std::optional<RoutingEntry> RoutingNames::findEntry(const Target &target) const
{
    const std::optional<TargetKind> kind = targetKindFromWord(target.type);
    // A target without an id, such as a typed phone number, can match no entry.
    if (!kind || !target.id)
        return std::nullopt;
    for (const RoutingEntry &entry : entries.value(*kind)) {
        if (entry.id == *target.id)
            return entry;
    }
    return std::nullopt;
}

QList<RoutingNames::Group> RoutingNames::groups(const QList<TargetKind> &kinds, bool numberedOnly,
                                                const std::optional<QString> &excluding) const
{
    QList<Group> result;
    for (const TargetKind kind : kinds) {
        if (kind == TargetKind::phoneNumber)
            continue;
        Group group{.kind = kind, .entries = {}};
        for (const RoutingEntry &entry : entries.value(kind)) {
            if (excluding && entry.id == *excluding)
                continue;
            // An extension counts as numbered even when its number is missing; an entry of another
            // kind needs a number that is not empty.
            const bool numbered = kind == TargetKind::phoneExtension || (entry.number && !entry.number->isEmpty());
            if (numberedOnly && !numbered)
                continue;
            group.entries.append(entry);
        }
        // A kind whose entries were all filtered out gives no group, so callers never get an empty
        // one.
        if (!group.entries.isEmpty())
            result.append(std::move(group));
    }
    return result;
}

} // namespace ostrane
