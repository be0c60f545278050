#pragma once

#include <cstdint>
#include <span>

namespace ostrane {

/// The microphone's automatic gain, after echo cancelling and noise suppression: quiet speech is
/// raised toward `targetDb`, by at most `maxGainDb`, and nothing is turned down unless it would
/// clip. Only blocks that are speech move the gain: loud enough, and mostly kept by the processing
/// (what it took away, the far side's echo and steady noise, is not the speaker's voice). The
/// gain falls quickly and rises slowly; a block whose peak would pass `ceiling` is held below it
/// at once. Any block length, mono or interleaved.
class SpeechGain
{
public:
    static constexpr double targetDb = -18; // dBFS, the loud parts of speech
    static constexpr double maxGainDb = 24;
    static constexpr double ceiling = 0.89; // of full scale, about −1 dBFS

    /// `samplesPerSecond` counts every channel's samples.
    explicit SpeechGain(int samplesPerSecond);

    /// How loud the microphone was before the processing, for the blocks that follow.
    void captured(std::span<const std::int16_t> samples);
    /// Applies the gain to a processed block.
    void process(std::span<std::int16_t> samples);

    double gainDb() const { return m_gainDb; }

private:
    double m_samplesPerSecond;
    double m_capturedDb;
    double m_speechDb = targetDb; // the speech's level, quick to rise, slow to fall
    double m_gainDb = 0; // where the gain is heading
    double m_applied = 1; // the linear gain at the end of the last block
};

} // namespace ostrane
