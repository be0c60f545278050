/*
 * Computes tone samples purely from its arguments, with no state kept between calls.
 */
#include "calling/audio/ToneSynth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ostrane::ToneSynth {

QList<float> render(const QList<Tone> &tones, int sampleRate, int channels, double level)
{
    QList<float> samples;
    if (sampleRate <= 0 || channels <= 0)
        return samples;
    for (const Tone &tone : tones) {
        // A fraction of a frame is dropped: 0.3 s at 11025 Hz is 3307.5, so 3307 frames.
        const auto frames = qsizetype(double(sampleRate) * tone.duration);
        samples.reserve(samples.size() + frames * channels);
        for (qsizetype i = 0; i < frames; ++i) {
            const double t = double(i) / double(sampleRate);
            // The nearer end of the tone sets the gain: 0 at the start, 0.5 after 10 ms, 1 from 20
            // ms. A 30 ms tone peaks at 0.75.
            const double envelope = std::min(std::min(tone.duration - t, t) / 0.02, 1.0);
            double sum = 0;
            for (const double frequency : tone.frequencies)
                sum += std::sin(2 * std::numbers::pi * frequency * t);
            // Averaging keeps the mix within −1 to 1; a rest skips the division by zero.
            const double mixed = tone.frequencies.isEmpty() ? 0 : sum / double(tone.frequencies.size());
            const auto sample = float(envelope * mixed * level);
            for (int channel = 0; channel < channels; ++channel)
                samples.append(sample);
        }
    }
    return samples;
}

double duration(const QList<Tone> &tones)
{
    double total = 0;
    for (const Tone &tone : tones)
        total += tone.duration;
    return total;
}

} // namespace ostrane::ToneSynth
