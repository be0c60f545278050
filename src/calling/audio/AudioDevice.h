#pragma once

#include <QString>

namespace ostrane {

/// A microphone or speaker as the device controls list it: `id` is the sound server's stable
/// name for the device (what AudioChoice stores and the media engine opens), `name` its
/// description.
struct AudioDevice {
    QString id;
    QString name;

    bool operator==(const AudioDevice &) const = default;
};

} // namespace ostrane
