#pragma once

#include <QString>

#include <optional>

namespace ostrane::CallWords {

/// One leg of a call worded for the detail pane: "Poor connection for Ana", "On the call 4:10 ·
/// excellent 3:02, poor 1:08", "Heard: 2.5% loss, 30 ms jitter", …
struct Connection {
    QString legUUID;
    /// The leg's extension, "|", its endpoint kind: one device of the call.
    QString device;
    /// As received.
    QString grade;
    /// "Poor connection", "Poor connection for Ana" when the call had two or more devices.
    QString brief;
    /// "Poor on Ana's iPhone app on cellular".
    QString line;
    /// "Ana · iPhone app · cellular · Bluetooth".
    QString title;
    /// "On the call 4:10, 3:55 measured · excellent 3:02, poor 1:08 · 2 reconnects, …".
    QString coverage;
    /// Heard, sent and round-trip figures; may be empty.
    QString numbers;
    /// "Worst 12 s at 1:40: 8% lost on cellular".
    std::optional<QString> worst;
    /// How complete the party's audio reached the phone system.
    std::optional<QString> received;
    /// The sentence of a timeline "dip" event that names this leg.
    std::optional<QString> dip;
    /// What happened to the device: network, audio route, power, heat, drop reason.
    std::optional<QString> context;

    bool operator==(const Connection &) const = default;

    /// "excellent" 0, "good" 1, "poor" 2, any other grade 1: higher is worse.
    static int gradeRank(const QString &grade);
};

} // namespace ostrane::CallWords
