#pragma once

#include "foundation/json/JsonCodec.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace ostrane {

/// The company's calls in progress (GET active-calls): one snapshot with the extensions on a
/// call and a version from which realtime change records continue. Compared field by field.
struct ActiveCalls {
    /// The outside caller of an inbound call.
    struct Caller {
        std::optional<QString> name;
        std::optional<QString> number;
        bool withheld = false;
        bool operator==(const Caller &) const = default;
    };

    /// One leg of a call: an extension taking part or being rung.
    struct Person {
        QString leg;
        std::optional<QString> extension;
        std::optional<QString> name;
        std::optional<QString> number;
        /// "ringing" marks a leg that has not answered.
        QString state;
        /// Whether the user may listen to this leg, as the server decides.
        bool listen = false;
        std::optional<bool> movable;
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

    /// One call in progress; identified by `id`.
    struct Call {
        QString id;
        /// "inbound", "outbound" or another text.
        QString direction;
        QString state;
        std::optional<QString> number;
        QString started_at;
        std::optional<QString> answered_at;
        std::optional<Caller> caller;
        std::optional<QString> dialed;
        QList<Person> people;
        std::optional<Conference> conference;
        bool operator==(const Call &) const = default;
    };

    bool live = false;
    std::optional<QString> as_of;
    std::optional<QList<Call>> calls;
    /// Present, even empty, only when the people's statuses can be known.
    std::optional<QStringList> on_a_call;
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

/// One realtime "calls_changed" event: the change from snapshot version `from` to `version`.
struct CallsChanged {
    qint64 from = 0;
    qint64 version = 0;
    std::optional<bool> read_again;
    /// A change without it cannot be applied.
    std::optional<bool> live;
    std::optional<QList<ActiveCalls::Call>> changed;
    std::optional<QStringList> removed;
    std::optional<QStringList> on_a_call;

    bool operator==(const CallsChanged &) const = default;
};
OSTRANE_JSON_RECORD(CallsChanged, from, version, read_again, live, changed, removed, on_a_call)

} // namespace ostrane
