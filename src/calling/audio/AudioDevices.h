#pragma once

#include "calling/audio/AudioDevice.h"

#include <QList>

#include <optional>

namespace ostrane {

/// What the device controls show: the microphones and speakers in the sound server's order,
/// and the devices calls use now. `input` and `output` are absent while calls use the entry
/// that follows the system's default device.
struct AudioDevices {
    QList<AudioDevice> inputs;
    QList<AudioDevice> outputs;
    std::optional<QString> input;
    std::optional<QString> output;

    bool operator==(const AudioDevices &) const = default;
};

} // namespace ostrane
