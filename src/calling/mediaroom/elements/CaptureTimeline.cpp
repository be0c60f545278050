#include "calling/mediaroom/elements/CaptureTimeline.h"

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

    // The latency the block is timed by: the server's figure after a break, else a glide toward it.
    std::int64_t latencyNow = latency;
    if (!block.discontinuous) {
        // The block's time moves from where the last one ended by what its arrival moved less
        // what the latency does: together never more than the largest step the arrivals take.
        const std::int64_t step = m_tolerance / pull;
        const std::int64_t moved = arrived - m_expectedArrival;
        const std::int64_t glide = std::clamp((latency - m_latency) / pull, -step, step);
        latencyNow = m_latency + std::clamp(glide, moved - step, moved + step);
    }
    m_lastArrival = arrived;
    m_expectedArrival = arrived + duration;
    block.start = std::max(arrived - latencyNow, continuing ? m_lastStart + 1 : 0);
    // Where a start was held (a running time below nothing, or no later than the last), the
    // latency moves on from what it was in effect.
    m_latency = arrived - block.start;
    m_lastStart = block.start;
    return block;
}

void CaptureTimeline::reset()
{
    m_lastArrival.reset();
    m_strayReadings = 0;
}

} // namespace ostrane
