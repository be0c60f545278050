#pragma once

#include "calling/conference/ConferenceRoom.h"
#include "calling/model/CallEntry.h"
#include "calling/model/CallList.h"
#include "foundation/records/CallRecordingView.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace ostrane {

/// What the call bar works out for its call at every tick and change: the title, the detail,
/// the status line, and which of its controls it offers and which of them work now.
struct CallDockWords {
    QString title;
    /// Empty when there is none.
    QString detail;
    /// The status line as shown; empty when there is none.
    QString status;
    /// The status as read aloud.
    QString spoken;
    /// The status line is drawn as a warning (a failure, a reconnect, a muted call …).
    bool warning = false;
    /// The server's service-status words under a failed call; empty otherwise.
    QString serviceStatus;
    /// The last recording announcement ("Recording started" …); empty when none.
    QString recordingSaid;
    /// The call is in a conference room (and not ending, ended or failed).
    bool inRoom = false;
    /// The names of the room's first three members, drawn in place of the caller's avatar;
    /// empty outside a room or before its members are known.
    QStringList members;
    /// The call is ending, ended or failed: only the ended-call controls are left.
    bool finished = false;
    /// "Call again" is offered: an outgoing call that the other side ended before answering.
    bool callAgain = false;

    /// The in-call controls of a call that is not finished.
    struct Controls {
        bool muted = false;
        /// Mute and Keypad work: the call dials, rings or talks.
        bool canMute = false;
        /// Hold is on the bar: not consulting and not listening.
        bool showsHold = false;
        /// "Hold", or "Away" in a room.
        QString holdTitle;
        /// The call is the current one, active, with no transfer in progress.
        bool canHold = false;
        /// Keypad is on the bar: neither listening nor in a room.
        bool showsKeypad = false;
        /// Audio devices is on the bar: not consulting.
        bool showsAudioDevices = false;
        bool operator==(const Controls &) const = default;
    };
    Controls controls;

    /// The inputs beside the entry, as the coordinator keeps them for the call.
    struct Inputs {
        /// The conference room of the call, when it is in one.
        std::optional<QString> room;
        /// The room as last read.
        std::optional<ConferenceRoom> roomView;
        /// The text shown for a parked call.
        std::optional<QString> parked;
        /// This computer only listens to the call, as a supervisor.
        bool listening = false;
        /// The call's recording as last read, and the last announcement about it.
        std::optional<CallRecordingView> recording;
        std::optional<QString> recordingSaid;
        /// The server's service-status words.
        std::optional<QString> serviceStatus;
        /// Every call of this computer, for the current one.
        CallList::Entries calls;
    };

    static CallDockWords make(const CallEntry &entry, const Inputs &inputs, const QDateTime &now);

    /// "Recording" or "Recording paused" for a recording the user has no control of; none
    /// otherwise (no recording on show, not recording, or the user can change it).
    static std::optional<QString> recordingLabel(const std::optional<CallRecordingView> &recording);

    bool operator==(const CallDockWords &) const = default;
};

} // namespace ostrane
