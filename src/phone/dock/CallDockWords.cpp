/*
 * Turns a call and the coordinator's data about it into the texts and control flags of the call
 * bar. make() settles first whether the call is finished or in a room, because the title, detail
 * and controls depend on it. The status is then chosen, and the recording label is added last.
 */
#include "phone/dock/CallDockWords.h"

#include "calling/words/CallBarWords.h"

namespace ostrane {

namespace {

CallDockWords::Controls controlsOf(const CallEntry &entry, const CallDockWords::Inputs &inputs, bool inRoom)
{
    const CallState::Kind kind = entry.state.kind();
    const bool consulting = entry.consultFor.has_value();
    const std::optional<CallEntry> current = CallList::current(inputs.calls);

    CallDockWords::Controls controls;
    controls.muted = entry.muted;
    controls.canMute =
        kind == CallState::Kind::dialing || kind == CallState::Kind::ringing || kind == CallState::Kind::active;
    controls.showsHold = !consulting && !inputs.listening;
    controls.holdTitle = inRoom ? QStringLiteral("Away") : QStringLiteral("Hold");
    // Compares with the current call of the whole list, so a call on show that isn't the current
    // one can display Hold without being able to use it.
    controls.canHold = current && current->id == entry.id && CallList::currentActiveWithoutTransfer(inputs.calls);
    controls.showsKeypad = !inputs.listening && !inRoom;
    controls.showsAudioDevices = !consulting;
    return controls;
}

} // namespace

std::optional<QString> CallDockWords::recordingLabel(const std::optional<CallRecordingView> &recording)
{
    // A recording the user can change gets no label, and neither does a paused one that isn't also
    // marked as recording.
    if (!recording || !recording->shown || recording->recording != true || recording->can_change == true)
        return std::nullopt;
    return recording->paused == true ? QStringLiteral("Recording paused") : QStringLiteral("Recording");
}

CallDockWords CallDockWords::make(const CallEntry &entry, const Inputs &inputs, const QDateTime &now)
{
    CallDockWords reading;
    const CallState::Kind kind = entry.state.kind();
    reading.finished =
        kind == CallState::Kind::ending || kind == CallState::Kind::ended || kind == CallState::Kind::failed;
    reading.callAgain = entry.state.outgoingUnanswered(false);
    reading.inRoom = inputs.room.has_value() && !reading.finished;
    reading.recordingSaid = inputs.recordingSaid.value_or(QString());

    if (reading.inRoom) {
        reading.title =
            inputs.roomView && inputs.roomView->name ? *inputs.roomView->name : QStringLiteral("Conference call");
        if (inputs.roomView) {
            reading.detail = CallBarWords::participants(inputs.roomView->members.size(), inputs.roomView->locked);
            // mid() stops at the end of the list, so a room of two gives two names. Until the room
            // has been read, members and detail stay empty and the title is "Conference call".
            for (const ConferenceMember &member : inputs.roomView->members.mid(0, 3))
                reading.members.append(member.displayName());
        }
    } else {
        reading.title = entry.party.name;
        reading.detail = entry.party.detail.value_or(QString());
    }

    // The first match wins: failure, then parked text, then the worked-out status. The service
    // notice is copied only for a failure.
    if (const auto *failed = entry.state.as<CallState::Failed>()) {
        reading.status = failed->message;
        reading.spoken = failed->message;
        reading.warning = true;
        reading.serviceStatus = inputs.serviceStatus.value_or(QString());
    } else if (inputs.parked) {
        reading.status = *inputs.parked;
        reading.spoken = *inputs.parked;
    } else if (const auto words = CallBarWords::status(entry.state, now, entry.muted, entry.consultFor.has_value(),
                                                       inputs.listening, entry.reconnectingUntil)) {
        reading.status = words->text;
        reading.spoken = words->label;
        reading.warning = words->tone == CallBarWords::Status::Tone::danger;
    }
    // A failure message stays as it is, and an empty status gets no label, so the line never
    // starts with the separator. "0:42" becomes "0:42 · Recording", while the spoken form is
    // joined with a comma.
    if (kind != CallState::Kind::failed && !reading.status.isEmpty()) {
        if (const auto label = recordingLabel(inputs.recording)) {
            reading.status += QStringLiteral(" · ") + *label;
            reading.spoken += QStringLiteral(", ") + *label;
        }
    }

    // A finished call keeps the default controls, with no hold title and each flag false, so even
    // `muted` no longer reflects the entry.
    if (!reading.finished)
        reading.controls = controlsOf(entry, inputs, reading.inRoom);
    return reading;
}

} // namespace ostrane
