#pragma once

#include "calling/conference/ConferenceRoom.h"
#include "calling/model/CallList.h"

#include <QDateTime>
#include <QHash>
#include <QString>

namespace ostrane {

/// What one held row of the call dock says and offers for its call at a moment.
struct HeldLine {
    QString title;
    QString status;
    /// The status is a warning (a transfer that did not go through).
    bool warning = false;
    /// The call is in a conference room: its switch button reads "Back", it has no transfer.
    bool inRoom = false;
    /// The switch group (switch and transfer) is offered: no consultation is open for the call
    /// and no transfer of it is in progress.
    bool showsSwitch = false;
    /// "Swap" while another call is current, else "Back" in a room, else "Resume".
    QString switchTitle;
    /// The held call can be taken off hold now.
    bool canSwitch = false;

    /// The row of the held call `entry` of the list `calls`. `rooms` maps call ids to their
    /// conference room's id; `roomViews` call ids to the room as last read.
    static HeldLine make(const CallEntry &entry, const CallList::Entries &calls, const QHash<QString, QString> &rooms,
                         const QHash<QString, ConferenceRoom> &roomViews, const QDateTime &now);

    /// The row of the held call `entry` on the call screen: the caller, the state of a transfer
    /// under way or else the hold time, and "Swap" when the call can be switched to.
    static HeldLine onCallScreen(const CallEntry &entry, const CallList::Entries &calls, const QDateTime &now);

    /// The held calls in the order the dock shows them: the oldest hold first, a call without a
    /// hold time before all others, the list order among equals.
    static CallList::Entries ordered(const CallList::Entries &calls);

    bool operator==(const HeldLine &) const = default;
};

} // namespace ostrane
