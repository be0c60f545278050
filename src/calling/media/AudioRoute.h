#pragma once

#include <QString>

#include <optional>

namespace ostrane {

/// Where a call's audio comes from and goes to: GStreamer source and sink elements and the
/// sound server's device names (absent: the sound server's default device).
struct AudioRoute {
    /// Sound in and out in blocks of 20 ms, an Opus frame: half the wake-ups of the elements'
    /// 10 ms default. The speaker holds 80 ms with the device's own delay (what the echo
    /// canceller's probe hears as its delay) rather than the default 200 ms, which the sound
    /// server trims to 140 ms of delay heard on top of the jitter buffer. The capture's buffer
    /// adds no delay (a block is handed on as soon as it is recorded). Microphone and speaker
    /// are our own elements (`SoundSource`, `SoundSink`), which reach the sound server on the
    /// streaming thread alone.
    QString captureElement = QStringLiteral("ostranesoundsrc latency-time=20000");
    QString playbackElement = QStringLiteral("ostranesoundsink latency-time=20000 buffer-time=80000");
    std::optional<QString> input;
    std::optional<QString> output;
    /// Echo cancellation and noise suppression of the microphone's sound (when the sound
    /// server's installation has the voice-processing elements).
    bool voiceProcessing = true;
};

} // namespace ostrane
