#pragma once

#include "calling/model/CallEntry.h"
#include "calling/model/CallEvent.h"

#include <QDateTime>
#include <QList>

#include <optional>
#include <variant>

namespace ostrane {

/// The calls of this computer, oldest first, and the reducer that applies every change to them.
/// Pure functions of values: the coordinator owns the one list and hands in the time.
/// The list never holds an idle entry.
namespace CallList {

using Entries = QList<CallEntry>;

struct Add {
    QString callId;
    QString to;
    bool incoming = false;
    CallParty party;
    std::optional<QString> consultFor;
    bool operator==(const Add &) const = default;
};
struct Event {
    CallEvent event;
    bool operator==(const Event &) const = default;
};
struct Muted {
    QString callId;
    bool muted = false;
    bool operator==(const Muted &) const = default;
};
struct CallerHears {
    QString callId;
    std::optional<QString> hears;
    bool operator==(const CallerHears &) const = default;
};
struct Reset {
    bool operator==(const Reset &) const = default;
};
using Action = std::variant<Add, Event, Muted, CallerHears, Reset>;

/// What stands in the way of another call.
struct NewCallCheck {
    enum class Kind { tooMany, clear, holdFirst, stillConnecting };
    Kind kind = Kind::clear;
    /// The current call, for holdFirst and stillConnecting.
    QString callId;
    bool operator==(const NewCallCheck &) const = default;
};

/// The list after the action; `now` only stamps heldAt.
Entries reduce(const Entries &list, const Action &action, const QDateTime &now);

/// The entry of the call id, in any state.
std::optional<CallEntry> find(const Entries &list, const QString &callId);
/// The live entries, in list order.
Entries live(const Entries &list);
/// The live entries that are on hold, in list order.
Entries held(const Entries &list);
/// The first live entry that is not held: the call in front. None when every live call is held.
std::optional<CallEntry> current(const Entries &list);
/// The current entry exists, is active and has no transfer in progress.
bool currentActiveWithoutTransfer(const Entries &list);
/// The held call with that id may be taken off hold now.
bool canResume(const Entries &list, const QString &callId);
/// Placing a call passes skipLimit false (at most three live calls); answering passes true.
NewCallCheck newCallBlocker(const Entries &list, bool skipLimit);

} // namespace CallList

} // namespace ostrane
