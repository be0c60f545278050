/*
 * Condenses one call, its room and parked text, and the current time into plain strings and flags.
 * make() keeps nothing between calls, and a field that no branch fills stays at its default, empty
 * text or false.
 */
#include "phone/dock/CallBarReading.h"

#include "calling/words/CallBarWords.h"

namespace ostrane {

CallBarReading CallBarReading::make(const CallEntry &entry, const Inputs &inputs, const QDateTime &now)
{
    CallBarReading reading;
    const CallState::Kind kind = entry.state.kind();
    reading.finished = kind == CallState::Kind::ending || kind == CallState::Kind::ended || kind == CallState::Kind::failed;
    reading.callAgain = entry.state.outgoingUnanswered(false);
    reading.inRoom = inputs.room.has_value() && !reading.finished;

    // A finished call has inRoom false even while inputs.room is still set, so it goes back to the
    // caller's own name and detail.
    if (reading.inRoom) {
        reading.title = inputs.roomView && inputs.roomView->name ? *inputs.roomView->name : QStringLiteral("Conference call");
        if (inputs.roomView)
            reading.detail = CallBarWords::participants(inputs.roomView->members.size(), inputs.roomView->locked);
    } else {
        reading.title = entry.party.name;
        reading.detail = entry.party.detail.value_or(QString());
    }

    // A failure outranks the parked text, which outranks the worked-out status. Only a failure or
    // the danger tone sets the warning.
    if (const auto *failed = entry.state.as<CallState::Failed>()) {
        reading.status = failed->message;
        reading.spoken = failed->message;
        reading.warning = true;
    } else if (inputs.parked) {
        reading.status = *inputs.parked;
        reading.spoken = *inputs.parked;
    } else if (const auto words = CallBarWords::status(entry.state, now, entry.muted, entry.consultFor.has_value(),
                                                       inputs.listening)) {
        reading.status = words->text;
        reading.spoken = words->label;
        reading.warning = words->tone == CallBarWords::Status::Tone::danger;
    }
    return reading;
}

} // namespace ostrane
