/*
 * Works out one row of the call card from a call and the list around it. Held calls take their
 * words from HeldLine and return early; the others get a title, a status and the mute and hold
 * buttons here.
 */
#include "phone/card/CallCardLine.h"

#include "calling/words/CallBarWords.h"
#include "phone/common/RoomTitle.h"
#include "phone/dock/HeldLine.h"

namespace ostrane {

CallCardLine CallCardLine::make(const CallEntry &entry, const CallList::Entries &calls,
                                const QHash<QString, QString> &rooms, const QHash<QString, ConferenceRoom> &roomViews,
                                bool listening, const QDateTime &now)
{
    CallCardLine line;
    const CallState::Kind kind = entry.state.kind();
    line.held = entry.isHeld();
    // Set before the held branch, so held rows carry it too. A dialing call gives true, a failed
    // one false.
    line.controls =
        kind != CallState::Kind::ending && kind != CallState::Kind::ended && kind != CallState::Kind::failed;
    line.muted = entry.muted;

    if (line.held) {
        // A held call reads as it does in the dock's held rows.
        const HeldLine held = HeldLine::make(entry, calls, rooms, roomViews, now);
        line.title = held.title;
        line.status = held.status;
        line.inRoom = held.inRoom;
        line.swapTitle = held.switchTitle;
        line.canSwap = held.canSwitch;
        // Leaves canMute and canHold false and holdTitle empty, since a held row offers the swap
        // instead.
        return line;
    }

    line.inRoom = rooms.contains(entry.id);
    if (line.inRoom) {
        const auto view = roomViews.constFind(entry.id);
        // A room that has not been read yet has no view, so roomTitle gets null.
        line.title = roomTitle(view != roomViews.cend() ? &*view : nullptr);
    } else {
        line.title = entry.party.name;
    }
    // A failure's own message comes first; when CallBarWords has no words either, the status stays
    // empty.
    if (const auto *failed = entry.state.as<CallState::Failed>())
        line.status = failed->message;
    else if (const auto words = CallBarWords::status(entry.state, now, entry.muted, entry.consultFor.has_value(),
                                                     listening, entry.reconnectingUntil))
        line.status = words->text;

    line.canMute =
        kind == CallState::Kind::dialing || kind == CallState::Kind::ringing || kind == CallState::Kind::active;
    line.holdTitle = line.inRoom ? QStringLiteral("Away") : QStringLiteral("Hold");
    // Asks the whole list, not this entry.
    line.canHold = CallList::currentActiveWithoutTransfer(calls);
    return line;
}

} // namespace ostrane
