#pragma once

#include <QString>

namespace ostrane {

/// One device of the desktop's sound server: its stable name, which every layer uses as the
/// device's id (the media engine's capture and playback elements, Qt Multimedia, the stored
/// choice), and the description the server shows people.
struct SoundDevice {
    QString name;
    QString description;

    bool operator==(const SoundDevice &) const = default;
};

} // namespace ostrane
