#pragma once

#include "foundation/json/JsonCodec.h"

#include <QList>
#include <QString>

#include <optional>

namespace ostrane {

/// The company's calls in progress, as GET active-calls sends them: one snapshot with the
/// extensions on a call and a version. Timestamps stay the server's texts. Absent lists stay
/// absent (not empty); one malformed call or leg fails the whole snapshot.
struct ActiveCalls {
    /// The outside caller of an inbound call.
    struct Caller {
        std::optional<QString> name;
        std::optional<QString> number;
        bool withheld = false;
        bool operator==(const Caller &) const = default;
    };

    /// One of the company's legs on a call: an extension taking part or being rung.
    struct Person {
        /// The leg's id, sent back by the listen requests.
        QString leg;
        std::optional<QString> extension;
        std::optional<QString> name;
        std::optional<QString> number;
        /// "ringing" marks a leg that has not answered yet.
        QString state;
        /// Whether the user may listen to this leg.
        bool listen = false;
        std::optional<bool> movable;
        /// The calling-endpoint call behind this leg (a call id, any letter case).
        std::optional<QString> endpoint_call;
        bool operator==(const Person &) const = default;
    };

    struct Conference {
        struct Host {
            QString extension;
            QString name;
            bool operator==(const Host &) const = default;
        };
        std::optional<Host> host;
        std::optional<QString> name;
        std::optional<QString> number;
        bool operator==(const Conference &) const = default;
    };

    /// One call in progress; `id` is its identity in lists.
    struct Call {
        QString id;
        /// "inbound" and "outbound" are told apart; other values are neither.
        QString direction;
        /// "on_hold" shows as a held call.
        QString state;
        std::optional<QString> number;
        QString started_at;
        std::optional<QString> answered_at;
        std::optional<Caller> caller;
        /// The number that was dialled.
        std::optional<QString> dialed;
        /// The company's legs, in the server's order; the key must be present.
        QList<Person> people;
        std::optional<Conference> conference;
        bool operator==(const Call &) const = default;
    };

    /// Whether the server's live view of calls is on; when false no call counts as in progress.
    bool live = false;
    std::optional<QString> as_of;
    std::optional<QList<Call>> calls;
    /// Extensions on a call right now; a person's status is known only when this is present.
    std::optional<QList<QString>> on_a_call;
    /// Change records continue from it; a snapshot without it takes none.
    std::optional<qint64> version;

    bool operator==(const ActiveCalls &) const = default;
};
OSTRANE_JSON_RECORD(ActiveCalls::Caller, name, number, withheld)
OSTRANE_JSON_RECORD(ActiveCalls::Person, leg, extension, name, number, state, listen, movable, endpoint_call)
OSTRANE_JSON_RECORD(ActiveCalls::Conference::Host, extension, name)
OSTRANE_JSON_RECORD(ActiveCalls::Conference, host, name, number)
OSTRANE_JSON_RECORD(ActiveCalls::Call, id, direction, state, number, started_at, answered_at, caller, dialed, people,
                    conference)
OSTRANE_JSON_RECORD(ActiveCalls, live, as_of, calls, on_a_call, version)

} // namespace ostrane
