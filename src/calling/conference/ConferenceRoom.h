#pragma once

#include "calling/conference/ConferenceMember.h"

#include <QList>

namespace ostrane {

/// A conference room in its present state (GET conferences/<room id>).
struct ConferenceRoom {
    QString id;
    std::optional<QString> name;
    bool live = false;
    qint64 max_members = 0;
    bool locked = false;
    QList<ConferenceMember> members;

    /// Hanging up ends the conference for the others: someone else is in the room and the
    /// user's own leg ends the conference when it leaves. False for no room.
    static bool hangUpEndsForEveryone(const std::optional<ConferenceRoom> &room);

    bool operator==(const ConferenceRoom &) const = default;
};
OSTRANE_JSON_RECORD(ConferenceRoom, id, name, live, max_members, locked, members)

} // namespace ostrane
