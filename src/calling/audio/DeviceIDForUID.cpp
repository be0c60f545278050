/*
 * Finds the Qt Multimedia input or output whose id equals a sound-server device name.
 */
#include "calling/audio/DeviceIDForUID.h"

#include <QMediaDevices>

namespace ostrane {

std::optional<QAudioDevice> deviceIDForUID(const QString &uid, AudioDeviceKind kind)
{
    if (uid.isEmpty())
        return std::nullopt;
    // QAudioDevice gives its id as bytes, so the name is converted once and compared as UTF-8.
    const QByteArray id = uid.toUtf8();
    const QList<QAudioDevice> devices =
        kind == AudioDeviceKind::input ? QMediaDevices::audioInputs() : QMediaDevices::audioOutputs();
    for (const QAudioDevice &device : devices) {
        if (!device.isNull() && device.id() == id)
            return device;
    }
    return std::nullopt;
}

} // namespace ostrane
