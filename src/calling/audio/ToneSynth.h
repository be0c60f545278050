#pragma once

#include <QList>

namespace ostrane {

/// One tone: frequencies in hertz sounded together (none: a rest) for a duration in seconds.
struct Tone {
    QList<double> frequencies;
    double duration = 0;

    bool operator==(const Tone &) const = default;
};

/// Synthesised tones: each tone a sum of sines, averaged, with a 20-millisecond linear fade in
/// and out, at a level from 0 to 1, one after the other.
namespace ToneSynth {

/// Interleaved samples (−1 to 1) of the tones for `channels` channels at `sampleRate` frames a
/// second; each tone lasts its duration times the rate, truncated to whole frames.
QList<float> render(const QList<Tone> &tones, int sampleRate, int channels, double level);

/// The tones' total duration in seconds.
double duration(const QList<Tone> &tones);

} // namespace ToneSynth
} // namespace ostrane
