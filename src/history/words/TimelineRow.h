#pragma once

#include <QString>

#include <optional>

namespace ostrane::CallWords {

/// One row of a call's timeline: when an event happened, its sentence, its marker and how long
/// the phase that began there lasted.
struct TimelineRow {
    /// What the call is doing from this event on.
    enum class Phase {
        ringing,
        talking,
        hold,
        /// The phone system handles the call: a menu, a queue, an announcement, a mailbox.
        system,
    };

    /// The row's marker style.
    enum class Mark {
        system,
        ring,
        /// Someone did something to the call.
        acted,
        warn,
        ended,
    };

    /// Seconds after the start of the call.
    qint64 at = 0;
    /// "Start", or minutes and seconds ("12:34", "75:03").
    QString atWords;
    Mark mark = Mark::system;
    /// "Rang Ana in the app".
    QString words;
    /// The part of `words` shown emphasized: the name of the event's ref when the sentence
    /// holds it, else empty.
    QString strong;
    std::optional<Phase> phase;
    /// "Talked for 3:00"; empty without a phase or a length.
    QString phaseWords;

    bool operator==(const TimelineRow &) const = default;
};

} // namespace ostrane::CallWords
