#pragma once

#include "foundation/json/JsonCodec.h"

#include <QSettings>
#include <QString>

#include <optional>

namespace ostrane {

/// The user's microphone, speaker, ring device and ringtone. Device ids are AudioDevice ids;
/// `ringtone` a Ringtone id. Absent means not chosen: the room keeps its device, ringing uses
/// `output`, the ringtone is "front-desk".
///
/// Kept as JSON bytes in the user defaults under "<namespace>.calling.audio-choice" and read
/// afresh wherever a choice matters. Writers change one field at a time: load, change, save,
/// so choices made elsewhere survive.
struct AudioChoice {
    std::optional<QString> input;
    std::optional<QString> output;
    std::optional<QString> ring;
    std::optional<QString> ringtone;

    /// The user-defaults key for the maker's reverse-domain namespace.
    static QString settingsKey(const QString &reverseDomain);
    /// The stored choice; nothing stored, or data that does not read as a choice, gives the
    /// default choice (all absent). Never fails.
    static AudioChoice load(const QSettings &settings, const QString &reverseDomain);
    /// Replaces the stored choice with this one; only present fields are written.
    void save(QSettings &settings, const QString &reverseDomain) const;

    bool operator==(const AudioChoice &) const = default;
};
OSTRANE_JSON_RECORD(AudioChoice, input, output, ring, ringtone)

} // namespace ostrane
