#pragma once

#include "foundation/records/ActiveCalls.h"
#include "foundation/records/RingGroup.h"
#include "foundation/records/Target.h"
#include "team/words/CoworkerNames.h"
#include "team/words/PersonStatus.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace ostrane::TeamWords {

/// The people list's filter, in the order it is offered.
enum class PeopleFilter { all, free, busy };

/// "all", "free", "busy"; a name not among them gives none.
std::optional<PeopleFilter> peopleFilterNamed(const QString &name);
/// "All", "Free", "Busy or away".
QString label(PeopleFilter filter);
/// Whether a person with that status is listed under the filter: `all` everyone, `free` the
/// free, `busy` every known status but free.
bool admits(PeopleFilter filter, const std::optional<PersonStatus> &status);

/// Whom a call is with, seen from an extension (may be empty text): a conference's name or its
/// host's line; for an inbound call the caller; for an outbound one the dialled number; else
/// the first other leg.
std::optional<QString> counterpart(const ActiveCalls::Call &call, const QString &seenFrom);

/// The groups one of whose extension destinations is the person (by id, or by number for a
/// destination without id), in their order.
QList<RingGroup> ringGroupsWith(const QList<RingGroup> &groups, const QString &personId,
                                const std::optional<QString> &personNumber);
/// The person's groups first, then the others, each part in its order. Unchanged without an id.
QList<RingGroup> ringGroupsFirst(const QList<RingGroup> &groups, const std::optional<QString> &personId,
                                 const std::optional<QString> &personNumber);
/// "1st", "2nd", "3rd", "4th", "11th", "21st" …
QString ordinal(qint64 n);
/// "All at once", "In order", "Random order", "Rotating"; none for another strategy.
std::optional<QString> strategyName(const RingGroup &group);
/// The strategy and the person's place ("you’re 3rd" in an ordered group, "you ring" in the
/// others), joined with " · "; empty when neither is known.
QString ringGroupDetail(const RingGroup &group, const std::optional<QString> &personId,
                        const std::optional<QString> &personNumber);
/// A destination's name: a formatted phone number, the coworker's name, the routing name that
/// `routingName` gives (when given), "Extension " and the number, or the kind's label.
QString memberName(const Target &target, const CoworkerNames &coworkers,
                   const std::function<std::optional<QString>(const Target &)> &routingName = {});

} // namespace ostrane::TeamWords
