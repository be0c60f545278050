#pragma once

#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ostrane::test {

/// A sound that voice processing takes for speech, which a steady tone is not (noise suppression
/// learns a tone, even one switched on and off, as noise within two seconds): a voice whose pitch
/// wanders around 140 Hz, rich in harmonics, in syllables three a second with gaps between them.
/// Sample `frame` at `rate` frames a second, between -1 and 1.
inline double speechLike(qint64 frame, int rate)
{
    constexpr double pi = std::numbers::pi;
    constexpr int harmonics = 11;
    constexpr double fall = 0.8; // each harmonic this much of the one below
    const double t = double(frame) / rate;
    const double syllable = std::pow(std::max(0.0, std::sin(pi * 3.3 * t)), 2);
    // 140 Hz, 30 Hz either way 0.7 times a second: the phase is the pitch's integral.
    const double phase = 2 * pi * (140 * t - 30 / (2 * pi * 0.7) * std::cos(2 * pi * 0.7 * t));
    double value = 0;
    double weight = 1;
    double total = 0;
    for (int k = 1; k <= harmonics; ++k) {
        weight *= fall;
        value += weight * std::sin(k * phase);
        total += weight;
    }
    return syllable * value / total;
}

} // namespace ostrane::test
