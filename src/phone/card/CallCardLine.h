#pragma once

#include "calling/conference/ConferenceRoom.h"
#include "calling/model/CallList.h"

#include <QDateTime>
#include <QHash>
#include <QString>

namespace ostrane {

/// What one row of the floating call card says and offers for its call at a moment.
struct CallCardLine {
    QString title;
    /// The status line; empty when there is none.
    QString status;
    /// The call is in a conference room: it holds as "Away" and comes back as "Back".
    bool inRoom = false;
    /// The call is on hold: its row offers the swap button instead of mute and hold.
    bool held = false;
    /// The row has buttons: the call is not ending, ended or failed.
    bool controls = false;

    /// Held rows: "Swap" while another call is current, else "Back" in a room, else "Resume".
    QString swapTitle;
    bool canSwap = false;

    /// Other rows: the mute and hold buttons.
    bool muted = false;
    /// The call dials, rings or talks.
    bool canMute = false;
    /// "Away" in a room, else "Hold".
    QString holdTitle;
    /// The current call is active with no transfer under way.
    bool canHold = false;

    /// The row of `entry`, one of the list `calls`. `rooms` maps call ids to their conference
    /// room's id, `roomViews` call ids to the room as last read; `listening`: a supervisor's
    /// listen session runs on the call.
    static CallCardLine make(const CallEntry &entry, const CallList::Entries &calls,
                             const QHash<QString, QString> &rooms, const QHash<QString, ConferenceRoom> &roomViews,
                             bool listening, const QDateTime &now);

    bool operator==(const CallCardLine &) const = default;
};

} // namespace ostrane
