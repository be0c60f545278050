#include "calling/mediaroom/peer/SpeechGain.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ostrane {

namespace {

constexpr double fullScale = 32768;
/// Below this a block is silence or hiss whatever the processing did.
constexpr double quietestSpeechDb = -60;
/// The processing takes a little off speech (noise suppression a few dB) and much more off
/// echo and steady noise.
constexpr double keptWithinDb = 8;
/// How fast the speech's level follows a louder and a quieter block.
constexpr double levelRiseSeconds = 0.02;
constexpr double levelFallSeconds = 1.0;
/// How fast the gain moves toward what the level asks: down quickly, up slowly.
constexpr double gainFallDbPerSecond = 40;
constexpr double gainRiseDbPerSecond = 8;

double decibels(double linear)
{
    return linear > 0 ? 20 * std::log10(linear) : -std::numeric_limits<double>::infinity();
}

double rmsDb(std::span<const std::int16_t> samples)
{
    double sum = 0;
    for (const std::int16_t sample : samples)
        sum += double(sample) * sample;
    return decibels(std::sqrt(sum / double(samples.size())) / fullScale);
}

} // namespace

SpeechGain::SpeechGain(int samplesPerSecond)
    : m_samplesPerSecond(std::max(samplesPerSecond, 1))
    , m_capturedDb(-std::numeric_limits<double>::infinity())
{
}

void SpeechGain::captured(std::span<const std::int16_t> samples)
{
    if (!samples.empty())
        m_capturedDb = rmsDb(samples);
}

void SpeechGain::process(std::span<std::int16_t> samples)
{
    if (samples.empty())
        return;
    const double seconds = double(samples.size()) / m_samplesPerSecond;
    const double levelDb = rmsDb(samples);
    if (levelDb > quietestSpeechDb && levelDb > m_capturedDb - keptWithinDb) {
        const double riseOrFall = levelDb > m_speechDb ? levelRiseSeconds : levelFallSeconds;
        m_speechDb += (levelDb - m_speechDb) * (1 - std::exp(-seconds / riseOrFall));
    }
    const double wantedDb = std::clamp(targetDb - m_speechDb, 0.0, maxGainDb);
    m_gainDb = wantedDb < m_gainDb ? std::max(wantedDb, m_gainDb - gainFallDbPerSecond * seconds)
                                   : std::min(wantedDb, m_gainDb + gainRiseDbPerSecond * seconds);

    const auto [lowest, highest] = std::minmax_element(samples.begin(), samples.end());
    const double peak = std::max(-double(*lowest), double(*highest)) / fullScale;
    const double limit = peak > 0 ? ceiling / peak : std::numeric_limits<double>::infinity();
    // From the last block's gain to this one's across the block, so the gain moves without steps;
    // the limit holds for every sample.
    const double start = std::min(m_applied, limit);
    const double end = std::min(std::pow(10, m_gainDb / 20), limit);
    if (start == 1 && end == 1) {
        m_applied = end;
        return;
    }
    const double step = (end - start) / double(samples.size());
    double gain = start;
    for (std::int16_t &sample : samples) {
        gain += step;
        sample = std::int16_t(std::clamp(std::lround(sample * gain), long(INT16_MIN), long(INT16_MAX)));
    }
    m_applied = end;
}

} // namespace ostrane
