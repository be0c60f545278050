/*
 * Turns written audio into loudness levels, one for each full buffer of frames. Writes may be of
 * any size: m_pending joins them, writeData cuts off whole buffers for levelOf, and the remainder
 * waits for the next write.
 */
#include "calling/audio/LevelTap.h"

#include <algorithm>
#include <cmath>

namespace ostrane {

LevelTap::LevelTap(QAudioFormat format, std::function<void(float)> deliver, QObject *parent)
    : QIODevice(parent)
    , m_format(format)
    , m_deliver(std::move(deliver))
{
    open(QIODevice::WriteOnly);
}

std::optional<float> LevelTap::levelOf(const QList<float> &samples)
{
    if (samples.isEmpty())
        return std::nullopt;
    double sum = 0;
    for (const float x : samples)
        sum += double(x) * double(x);
    const double rms = std::sqrt(sum / double(samples.size()));
    // The floor keeps log10 away from zero: silence gives -120 dB, which clamps to 0. An rms of
    // 0.1 gives -20 dB, so the level is 40 / 60, about 0.67.
    const double decibels = 20 * std::log10(std::max(rms, 0.000001));
    return float(std::clamp((decibels + 60) / 60, 0.0, 1.0));
}

qint64 LevelTap::writeData(const char *data, qint64 length)
{
    m_pending.append(data, length);
    const int frameBytes = m_format.bytesPerFrame();
    const int sampleBytes = m_format.bytesPerSample();
    if (frameBytes <= 0 || sampleBytes <= 0)
        return length;
    const qsizetype bufferBytes = framesPerBuffer * frameBytes;
    while (m_pending.size() >= bufferBytes) {
        QList<float> samples;
        samples.reserve(framesPerBuffer);
        // Reading one sample at the start of each frame takes the first channel. With 16-bit
        // stereo a frame is 4 bytes, so a buffer is 8192.
        for (qsizetype frame = 0; frame < framesPerBuffer; ++frame)
            samples.append(m_format.normalizedSampleValue(m_pending.constData() + frame * frameBytes));
        m_pending.remove(0, bufferBytes);
        if (const auto level = levelOf(samples))
            m_deliver(*level);
    }
    return length;
}

} // namespace ostrane
