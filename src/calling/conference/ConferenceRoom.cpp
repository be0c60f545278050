/*
 * Decides from the member list whether the user's hang-up affects others.
 */
#include "calling/conference/ConferenceRoom.h"

#include <algorithm>

namespace ostrane {

bool ConferenceRoom::hangUpEndsForEveryone(const std::optional<ConferenceRoom> &room)
{
    if (!room)
        return false;
    const auto &members = room->members;
    const bool others = std::any_of(members.cbegin(), members.cend(), [](const auto &m) { return !m.you; });
    const bool mineEnds =
        std::any_of(members.cbegin(), members.cend(), [](const auto &m) { return m.you && m.ends_conference; });
    // A user alone in the room gets false, even with ends_conference set.
    return others && mineEnds;
}

} // namespace ostrane
