#pragma once

#include "calling/endpoint/VoicemailDropReady.h"

#include <QString>

#include <optional>

namespace ostrane::coordinator {

/// Where a live call goes when this computer hands it off: a dial string (blind transfer),
/// another call of this computer (the two remote parties are joined), a park slot, or a
/// prepared voicemail drop.
struct Handoff {
    enum class Kind { number, call, park, drop };

    Kind kind = Kind::number;
    /// number: the dial string; call: the other call's id; drop: the recording's audio-file id.
    QString target;
    /// number: how the destination is named to the person.
    QString label;
    /// park: the chosen slot; none lets the server choose.
    std::optional<qint64> slot;
    /// drop: the prepared recording, whose version the drop request carries.
    std::optional<VoicemailDropReady> ready;

    static Handoff number(QString to, QString label) { return {Kind::number, std::move(to), std::move(label), {}, {}}; }
    static Handoff call(QString otherCallId) { return {Kind::call, std::move(otherCallId), {}, {}, {}}; }
    static Handoff park(std::optional<qint64> slot = std::nullopt) { return {Kind::park, {}, {}, slot, {}}; }
    static Handoff drop(QString audioFileId, VoicemailDropReady ready)
    {
        return {Kind::drop, std::move(audioFileId), {}, {}, std::move(ready)};
    }
};

} // namespace ostrane::coordinator
