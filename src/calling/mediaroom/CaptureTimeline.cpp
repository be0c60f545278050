#include "calling/mediaroom/CaptureTimeline.h"

#include <algorithm>
#include <cstdlib>

namespace ostrane {

namespace {

/// The share of a reading's difference from the line that each block takes over.
constexpr std::int64_t pull = 8;
/// Readings in a row beyond the tolerance that start the line again: one alone is a late
/// delivery (the server, or this thread, was held up), not sound that went missing.
constexpr int patience = 3;

} // namespace

CaptureTimeline::CaptureTimeline(std::int64_t tolerance)
    : m_tolerance(tolerance)
{
}

CaptureTimeline::Block CaptureTimeline::next(std::int64_t arrival, std::int64_t latency, std::int64_t duration)
{
    Block block;
    const bool continuing = m_lastArrival.has_value();
    std::int64_t arrived = arrival;
    if (continuing && std::abs(arrival - m_expectedArrival) <= m_tolerance) {
        arrived = m_expectedArrival + (arrival - m_expectedArrival) / pull;
        m_strayReadings = 0;
    } else if (continuing && ++m_strayReadings < patience) {
        arrived = m_expectedArrival;
    } else {
        block.discontinuous = true;
        m_strayReadings = 0;
    }
    if (continuing)
        arrived = std::max(arrived, *m_lastArrival + 1);
    m_lastArrival = arrived;
    m_expectedArrival = arrived + duration;

    const std::int64_t step = m_tolerance / pull;
    m_latency = block.discontinuous ? latency : m_latency + std::clamp((latency - m_latency) / pull, -step, step);
    block.start = std::max(arrived - m_latency, continuing ? m_lastStart + 1 : 0);
    m_lastStart = block.start;
    return block;
}

void CaptureTimeline::reset()
{
    m_lastArrival.reset();
    m_strayReadings = 0;
}

} // namespace ostrane
