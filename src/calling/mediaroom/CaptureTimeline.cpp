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

CaptureTimeline::Block CaptureTimeline::next(std::int64_t reading, std::int64_t duration)
{
    Block block;
    if (m_lastStart && std::abs(reading - m_expected) <= m_tolerance) {
        block.start = m_expected + (reading - m_expected) / pull;
        m_strayReadings = 0;
    } else if (m_lastStart && ++m_strayReadings < patience) {
        block.start = m_expected;
    } else {
        block.start = reading;
        block.discontinuous = true;
        m_strayReadings = 0;
    }
    block.start = std::max<std::int64_t>(block.start, 0);
    if (m_lastStart)
        block.start = std::max(block.start, *m_lastStart + 1);
    m_lastStart = block.start;
    m_expected = block.start + duration;
    return block;
}

void CaptureTimeline::reset()
{
    m_lastStart.reset();
    m_strayReadings = 0;
}

} // namespace ostrane
