#pragma once

#include "foundation/records/ActiveCalls.h"
#include "foundation/records/DirectoryEntry.h"
#include "team/words/PersonStatus.h"

#include <QList>

#include <optional>

namespace ostrane {

class TeamStore;

/// Each coworker's live status and the people list's order, computed from the team
/// store's state while a view draws. Pure.
namespace TeamLookups {

/// Whether per-person statuses can be shown: a live snapshot with its on-a-call list, not stale.
bool statusesKnown(const TeamStore &store);
/// None without a live, fresh snapshot with an on-a-call list, or for a person without number.
std::optional<PersonStatus> personStatus(const DirectoryEntry &person, const std::optional<ActiveCalls> &calls,
                                         bool stale);
/// personStatus() of every person, in their order, with the snapshot indexed once: what a list
/// of the whole company uses.
QList<std::optional<PersonStatus>> personStatuses(const QList<DirectoryEntry> &people,
                                                  const std::optional<ActiveCalls> &calls, bool stale);

/// By extension number as a file browser orders names (case-insensitive, digits by value); no
/// number counts as empty text.
bool peopleOrder(const DirectoryEntry &a, const DirectoryEntry &b);

} // namespace TeamLookups

} // namespace ostrane
