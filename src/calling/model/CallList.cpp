/*
 * Treats the list of calls as a value: reduce() picks a handler by the type of the action and
 * returns a new list, and the queries read a list without altering it. A call event goes to the
 * matching entry's CallState, after which the entry's two time fields are brought in line with the
 * new state. The queries rest on two tests, live and held: current() finds the call in front, and
 * canResume() and newCallBlocker() decide from it whether another call may take its place.
 */
#include "calling/model/CallList.h"

#include <algorithm>

namespace ostrane::CallList {

namespace {

// Copies only the live entries, so adding a call also clears away those that are ending, ended or
// failed, without waiting for a Dismiss.
Entries added(const Entries &list, const Add &add)
{
    Entries next;
    std::copy_if(list.cbegin(), list.cend(), std::back_inserter(next),
                 [](const CallEntry &entry) { return entry.state.isLive(); });
    CallEntry entry;
    entry.id = add.callId;
    // A default state is idle, and Start takes it to creating with the same id as the entry; later
    // events are matched against both.
    entry.state = CallState().apply(CallEvent::start(add.callId, add.to, add.incoming));
    entry.party = add.party;
    entry.consultFor = add.consultFor;
    next.append(entry);
    return next;
}

Entries applied(const Entries &list, const CallEvent &event, const QDateTime &now)
{
    const std::optional<QString> callId = event.callId();
    if (!callId)
        return list;
    Entries next;
    next.reserve(list.size());
    for (const CallEntry &entry : list) {
        if (entry.id != *callId) {
            next.append(entry);
            continue;
        }
        const CallState state = entry.state.apply(event);
        // Leaving the entry out is how it gets removed, which keeps idle entries out of the list.
        if (state.isIdle())
            continue;
        // An event the state ignores, such as a second Hold, must not touch the time fields.
        if (state == entry.state) {
            next.append(entry);
            continue;
        }
        CallEntry changed = entry;
        changed.state = state;
        const auto *active = state.as<CallState::Active>();
        // Keeps the first stamp while the hold lasts: a call held at 10:00 that starts
        // reconnecting at 10:05 still says 10:00. Resuming or ending clears it.
        changed.heldAt = active && active->held ? std::optional(entry.heldAt.value_or(now)) : std::nullopt;
        const auto *reconnecting = std::get_if<CallEvent::Reconnecting>(&event.value());
        // Only a Reconnecting event brings a new deadline; another change during the reconnect,
        // such as Ringing, keeps the stored one.
        changed.reconnectingUntil =
            state.isReconnecting() ? (reconnecting ? reconnecting->until : entry.reconnectingUntil) : std::nullopt;
        next.append(changed);
    }
    return next;
}

// For fields outside the state machine. An unknown id gives back an equal list.
template<typename Change>
Entries changedWhere(const Entries &list, const QString &callId, Change change)
{
    Entries next = list;
    for (CallEntry &entry : next) {
        if (entry.id == callId)
            change(entry);
    }
    return next;
}

} // namespace

Entries reduce(const Entries &list, const Action &action, const QDateTime &now)
{
    return std::visit(
        [&](const auto &a) -> Entries {
            using T = std::decay_t<decltype(a)>;
            // The last branch is meant for Reset, but a further action type without a branch of
            // its own would land there too and empty the list.
            if constexpr (std::is_same_v<T, Add>)
                return added(list, a);
            else if constexpr (std::is_same_v<T, Event>)
                return applied(list, a.event, now);
            else if constexpr (std::is_same_v<T, Muted>)
                return changedWhere(list, a.callId, [&](CallEntry &entry) { entry.muted = a.muted; });
            else if constexpr (std::is_same_v<T, CallerHears>)
                return changedWhere(list, a.callId, [&](CallEntry &entry) { entry.callerHears = a.hears; });
            else
                return {};
        },
        action);
}

std::optional<CallEntry> find(const Entries &list, const QString &callId)
{
    const auto entry = std::find_if(list.cbegin(), list.cend(), [&](const CallEntry &e) { return e.id == callId; });
    return entry != list.cend() ? std::optional(*entry) : std::nullopt;
}

Entries live(const Entries &list)
{
    Entries result;
    std::copy_if(list.cbegin(), list.cend(), std::back_inserter(result),
                 [](const CallEntry &entry) { return entry.state.isLive(); });
    return result;
}

Entries held(const Entries &list)
{
    Entries result;
    std::copy_if(list.cbegin(), list.cend(), std::back_inserter(result),
                 [](const CallEntry &entry) { return entry.state.isLive() && entry.isHeld(); });
    return result;
}

std::optional<CallEntry> current(const Entries &list)
{
    const auto front = std::find_if(list.cbegin(), list.cend(),
                                    [](const CallEntry &entry) { return entry.state.isLive() && !entry.isHeld(); });
    return front == list.cend() ? std::nullopt : std::optional(*front);
}

bool currentActiveWithoutTransfer(const Entries &list)
{
    const std::optional<CallEntry> front = current(list);
    const auto *active = front ? front->state.as<CallState::Active>() : nullptr;
    return active && !active->transfer;
}

bool canResume(const Entries &list, const QString &callId)
{
    const auto entry = std::find_if(list.cbegin(), list.cend(), [&](const CallEntry &e) { return e.id == callId; });
    // The order matters: isHeld() is true only for an active state, so the as() after it cannot be
    // null.
    if (entry == list.cend() || !entry->isHeld() || entry->state.as<CallState::Active>()->transfer)
        return false;
    // Either nothing is in front, or the call in front is active without a transfer. One that is
    // still ringing, for example, blocks the resume.
    return !current(list) || currentActiveWithoutTransfer(list);
}

NewCallCheck newCallBlocker(const Entries &list, bool skipLimit)
{
    // Held calls count as live, so two held and one active already refuse a fourth.
    if (!skipLimit && live(list).size() >= 3)
        return {NewCallCheck::Kind::tooMany, {}};
    const std::optional<CallEntry> front = current(list);
    if (!front)
        return {NewCallCheck::Kind::clear, {}};
    // The call in front is live, so if it is not active it is somewhere between creating and
    // ringing.
    if (front->state.kind() == CallState::Kind::active)
        return {NewCallCheck::Kind::holdFirst, front->id};
    return {NewCallCheck::Kind::stillConnecting, front->id};
}

} // namespace ostrane::CallList
