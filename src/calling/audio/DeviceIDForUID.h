#pragma once

#include "calling/audio/AudioDeviceKind.h"

#include <QAudioDevice>
#include <QString>

#include <optional>

namespace ostrane {

/// The Qt Multimedia device of a sound-server device name (the id AudioChoice stores), so an
/// audio engine can be pointed at it; none when no device of that kind has the name.
std::optional<QAudioDevice> deviceIDForUID(const QString &uid, AudioDeviceKind kind);

} // namespace ostrane
