#pragma once

#include "calling/conference/ConferenceRoom.h"
#include "calling/model/CallEntry.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace ostrane {

/// What the call bar works out for its call at every tick and change: the title, the detail,
/// the status line, and whether the call still has its in-call controls.
struct CallBarReading {
    QString title;
    /// Empty when there is none.
    QString detail;
    /// The status line as shown; empty when there is none.
    QString status;
    /// The status as read aloud.
    QString spoken;
    /// The status line is drawn as a warning (a failure, a reconnect, a muted call …).
    bool warning = false;
    /// The call is in a conference room (and not ending, ended or failed).
    bool inRoom = false;
    /// The call is ending, ended or failed: only the ended-call controls are left.
    bool finished = false;
    /// "Call again" is offered: an outgoing call that the other side ended before answering.
    bool callAgain = false;

    /// The inputs beside the entry, as the coordinator keeps them for the call.
    struct Inputs {
        /// The conference room of the call, when it is in one.
        std::optional<QString> room;
        /// The room as last read.
        std::optional<ConferenceRoom> roomView;
        /// The text shown for a parked call.
        std::optional<QString> parked;
        /// This Mac only listens to the call, as a supervisor.
        bool listening = false;
    };

    static CallBarReading make(const CallEntry &entry, const Inputs &inputs, const QDateTime &now);

    bool operator==(const CallBarReading &) const = default;
};

} // namespace ostrane
