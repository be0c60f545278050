#pragma once

#include "foundation/json/JsonCodec.h"

#include <QList>
#include <QString>

#include <optional>

namespace ostrane {

/// The greetings of the user's voicemail box (`me/voicemail-box/greetings`, and the answer to a
/// change of the active one). Decoded only; not compared, so every assignment tells observers.
struct GreetingList {
    /// One greeting; its slot is its identity.
    struct Greeting {
        qint64 slot = 0;
        QString name;
        /// The server's word for where the greeting came from, kept as sent.
        QString source;
        std::optional<double> duration_seconds;
        std::optional<QString> updated_at;
        bool operator==(const Greeting &) const = default;
    };

    /// The slot of the greeting callers hear; none for the standard greeting.
    std::optional<qint64> active_slot;
    QList<Greeting> greetings;
    std::optional<bool> play_greeting;
    std::optional<bool> play_beep;
};
OSTRANE_JSON_RECORD(GreetingList::Greeting, slot, name, source, duration_seconds, updated_at)
OSTRANE_JSON_RECORD(GreetingList, active_slot, greetings, play_greeting, play_beep)

} // namespace ostrane
