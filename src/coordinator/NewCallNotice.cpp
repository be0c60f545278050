/*
 * Words what starting another call would do to the current one and flags whether that must be
 * prevented. The checks run in a fixed order and the first match wins: listening, three live
 * calls, no current call, an active call, and last a call still connecting. The coordinator
 * overload only passes its own state to the pure one.
 */
#include "coordinator/NewCallNotice.h"

#include "coordinator/MacCallCoordinator.h"

namespace ostrane::coordinator {

bool isListening(const QHash<QString, Listening> &listens, const CallEntry &entry)
{
    return listens.contains(entry.id);
}

std::optional<NewCallNotice> newCallNotice(const CallList::Entries &calls, const QHash<QString, QString> &rooms,
                                           const QHash<QString, Listening> &listens)
{
    const std::optional<CallEntry> current = CallList::current(calls);
    // Listening gives way to any call, so it is said before the count.
    if (current && isListening(listens, *current))
        return NewCallNotice{QStringLiteral("Calling ends listening to ") + current->party.name + u'.', false};
    // Checked before the missing current call, so three live calls block even when none of them is
    // current.
    if (CallList::live(calls).size() >= 3)
        return NewCallNotice{QStringLiteral("You have three calls. End one first."), true};
    if (!current)
        return std::nullopt;
    if (current->state.as<CallState::Active>()) {
        if (rooms.contains(current->id))
            return NewCallNotice{QStringLiteral("Calling puts you Away in the conference call."), false};
        return NewCallNotice{QStringLiteral("Calling puts ") + current->party.name + QStringLiteral(" on hold."),
                             false};
    }
    return NewCallNotice{
        QStringLiteral("Your call with ") + current->party.name + QStringLiteral(" is still connecting."), true};
}

std::optional<NewCallNotice> newCallNotice(const MacCallCoordinator &calls)
{
    return newCallNotice(calls.calls(), calls.rooms(), calls.listens());
}

} // namespace ostrane::coordinator
