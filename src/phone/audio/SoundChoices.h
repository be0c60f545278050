#pragma once

#include "calling/audio/AudioDeviceKind.h"
#include "calling/audio/AudioDevices.h"
#include "ui/popup/PopUpChoice.h"

#include <QList>
#include <QString>
#include <QVariantList>

#include <optional>

namespace ostrane {

/// The choice lists of the audio controls and how their pop-up values map to the stored audio
/// choice. A pop-up value is text: a device id, the empty text for the system default, and for
/// the ring output "same" for the speaker. Pure.
struct SoundChoices {
    /// The value that rings on the speaker.
    static QString sameAsSpeaker() { return QStringLiteral("same"); }

    /// The microphones or speakers of the lists; none before they are read.
    static QList<AudioDevice> listed(const std::optional<AudioDevices> &devices, AudioDeviceKind kind);
    /// A device picker's choices for the lists: "System default", then the devices of the kind.
    static QVariantList picker(const std::optional<AudioDevices> &devices, AudioDeviceKind kind);

    /// The entry `none` (value "") that stands for the system default, then one per device.
    static QList<PopUpChoice> devices(const QList<AudioDevice> &devices, const QString &none);
    /// The selected device when it is listed, else "" (the system default).
    static QString deviceValue(const QList<AudioDevice> &devices, const std::optional<QString> &selection);
    /// The device a chosen value names; none for the system default.
    static std::optional<QString> chosenDevice(const QString &value);

    /// "Same as speaker", "System default", then one per output.
    static QList<PopUpChoice> ringOutputs(const QList<AudioDevice> &outputs);
    /// "same" for no ring setting, the ring device when it is listed, else "".
    static QString ringValue(const QList<AudioDevice> &outputs, const std::optional<QString> &ring);
    /// The ring setting a chosen value stands for: none for "same", the value otherwise.
    static std::optional<QString> ringSetting(const QString &value);

    /// The catalogue's ringtones under their group titles, groups in order.
    static QList<PopUpChoice> ringtones();
    /// The ringtone id the pop-up shows: the chosen one, "front-desk" when none.
    static QString ringtoneValue(const std::optional<QString> &ringtone);

    /// The choices as the kit's pop-ups take them.
    static QVariantList forViews(const QList<PopUpChoice> &choices);
};

} // namespace ostrane
