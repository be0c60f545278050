#pragma once

#include <QByteArray>
#include <QtEndian>

#include <cmath>
#include <functional>

namespace ostrane::test {

/// A 16-bit PCM WAV file made in memory: `seconds` long at `rate` frames a second, each sample
/// given by `sample(frame, channel)` between -1 and 1. What the stand-in serves as a recording.
inline QByteArray wavRecording(int channels, double seconds, const std::function<double(qint64, int)> &sample,
                               int rate = 8000)
{
    const qint64 frames = qint64(seconds * rate);
    const quint32 dataBytes = quint32(frames * channels * 2);
    QByteArray wav;
    const auto put32 = [&](quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        wav.append(b, 4);
    };
    const auto put16 = [&](quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        wav.append(b, 2);
    };
    wav.append("RIFF");
    put32(36 + dataBytes);
    wav.append("WAVEfmt ");
    put32(16);
    put16(1);
    put16(quint16(channels));
    put32(quint32(rate));
    put32(quint32(rate * channels * 2));
    put16(quint16(channels * 2));
    put16(16);
    wav.append("data");
    put32(dataBytes);
    for (qint64 f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c)
            put16(quint16(qint16(std::lround(std::clamp(sample(f, c), -1.0, 1.0) * 32767.0))));
    return wav;
}

} // namespace ostrane::test
