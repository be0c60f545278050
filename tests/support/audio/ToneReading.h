#pragma once

#include <QList>

#include <cmath>

namespace ostrane::test {

/// The tone the sound tests play and record: A above middle C.
inline constexpr int toneHz = 440;

/// What a steady tone in 16-bit samples of one channel sounds like: its pitch, counted from the
/// zero crossings, and its level (RMS, dBFS).
struct ToneReading {
    double hertz = 0;
    double dbfs = -200;
};

inline ToneReading readTone(const QList<qint16> &samples, int rate)
{
    if (samples.size() < 2)
        return {};
    int crossings = 0;
    double power = 0;
    for (qsizetype i = 1; i < samples.size(); ++i) {
        crossings += (samples.at(i - 1) < 0) != (samples.at(i) < 0) ? 1 : 0;
        power += double(samples.at(i)) * samples.at(i);
    }
    const double seconds = double(samples.size()) / rate;
    const double mean = power / double(samples.size() - 1);
    return {crossings / 2.0 / seconds, mean > 0 ? 10 * std::log10(mean) - 20 * std::log10(32768.0) : -200};
}

} // namespace ostrane::test
