/*
 * Builds the text and button state of a held call's row from the values passed in, including the
 * moment `now`, so no clock is read here. Both row builders share the small helpers for a
 * transfer's phase and for the hold time, and both ask CallList whether the call can be resumed.
 * The dock's builder also weighs conference rooms and consultations found among the other calls,
 * while the call screen's builder looks at the transfer alone. Sorting is a separate step that
 * returns calls, not rows.
 */
#include "phone/dock/HeldLine.h"

#include "calling/words/CallBarWords.h"
#include "phone/common/RoomTitle.h"

#include <algorithm>

namespace ostrane {

namespace {

// Milliseconds are divided by 1000.0 to keep fractions: 1500 ms gives 1.5. A missing start counts
// as zero seconds.
double secondsSince(const std::optional<QDateTime> &since, const QDateTime &now)
{
    return since ? since->msecsTo(now) / 1000.0 : 0.0;
}

/// The call is active with that hand-off under way. A copied optional of an enum trips GCC 12's
/// maybe-uninitialized check at -O2: compared in place.
bool transferIs(const CallState::Active *active, CallState::Transfer kind)
{
    return active && active->transfer == kind;
}

/// "On hold · " and the time on hold, and what a caller on a node without hold music hears.
QString holdTime(const CallEntry &entry, const QDateTime &now)
{
    QString line = QStringLiteral("On hold · ") + CallBarWords::elapsed(secondsSince(entry.heldAt, now));
    // Only the exact value "silence" adds the remark; any other value leaves the line as the time
    // alone.
    if (entry.callerHears == u"silence")
        line += QStringLiteral(" · no hold music on this node");
    return line;
}

} // namespace

CallList::Entries HeldLine::ordered(const CallList::Entries &calls)
{
    CallList::Entries held = CallList::held(calls);
    std::stable_sort(held.begin(), held.end(), [](const CallEntry &a, const CallEntry &b) {
        // A missing `b.heldAt` returns false first, so two calls without a hold time compare as
        // equal, as a strict ordering requires. Holds at 10:05, none and 10:01 come out as none,
        // 10:01, 10:05.
        if (!b.heldAt)
            return false;
        return !a.heldAt || *a.heldAt < *b.heldAt;
    });
    return held;
}

HeldLine HeldLine::make(const CallEntry &entry, const CallList::Entries &calls, const QHash<QString, QString> &rooms,
                        const QHash<QString, ConferenceRoom> &roomViews, const QDateTime &now)
{
    HeldLine line;
    // A consultation is another call that names this one in `consultFor`; the first match supplies
    // the name shown below.
    const auto consult = std::find_if(calls.cbegin(), calls.cend(),
                                      [&](const CallEntry &other) { return other.consultFor == entry.id; });
    const auto *active = entry.state.as<CallState::Active>();
    // Any transfer value counts, the unconfirmed one included, so a row that warns shows no
    // switch.
    const bool transferring = active && active->transfer.has_value();

    line.inRoom = rooms.contains(entry.id);
    if (line.inRoom) {
        // A call can be known to sit in a room whose view has not been read; roomTitle() then gets
        // a null pointer.
        const auto view = roomViews.constFind(entry.id);
        line.title = roomTitle(view != roomViews.cend() ? &*view : nullptr);
        line.status = QStringLiteral("Away · ") + CallBarWords::elapsed(secondsSince(entry.heldAt.value_or(now), now));
    } else {
        line.title = entry.party.name;
        // A transfer phase is tested before the consultation, so "Transferring…" replaces "waiting
        // to be transferred to" once the hand-off starts.
        if (transferIs(active, CallState::Transfer::merging)) {
            line.status = QStringLiteral("Merging…");
        } else if (transferIs(active, CallState::Transfer::unconfirmed)) {
            line.status = QStringLiteral("The transfer didn't go through.");
            line.warning = true;
        } else if (transferIs(active, CallState::Transfer::pending)) {
            line.status = QStringLiteral("Transferring…");
        } else if (consult != calls.cend()) {
            line.status = QStringLiteral("On hold · waiting to be transferred to ") + consult->party.name;
        } else {
            line.status = holdTime(entry, now);
        }
    }

    line.showsSwitch = consult == calls.cend() && !transferring;
    if (CallList::current(calls))
        line.switchTitle = QStringLiteral("Swap");
    else
        line.switchTitle = line.inRoom ? QStringLiteral("Back") : QStringLiteral("Resume");
    // Worked out apart from `showsSwitch`, so it can be true while the switch is hidden.
    line.canSwitch = CallList::canResume(calls, entry.id);
    return line;
}

HeldLine HeldLine::onCallScreen(const CallEntry &entry, const CallList::Entries &calls, const QDateTime &now)
{
    HeldLine line;
    line.title = entry.party.name;
    const auto *active = entry.state.as<CallState::Active>();
    if (transferIs(active, CallState::Transfer::pending))
        line.status = QStringLiteral("Transferring…");
    else if (transferIs(active, CallState::Transfer::unconfirmed))
        line.status = QStringLiteral("The transfer didn't go through.");
    else if (transferIs(active, CallState::Transfer::merging))
        line.status = QStringLiteral("Merging…");
    else
        line.status = holdTime(entry, now);
    // The button is shown in every state here, unlike in the dock; `canSwitch` alone tells whether
    // it works.
    line.showsSwitch = true;
    line.switchTitle = QStringLiteral("Swap");
    line.canSwitch = CallList::canResume(calls, entry.id);
    return line;
}

} // namespace ostrane
