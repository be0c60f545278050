#include "calling/mediaroom/CaptureTimeline.h"

#include <algorithm>
#include <cstdlib>

namespace ostrane {

namespace {

/// The share of a reading's difference from the line that each block takes over.
constexpr std::int64_t pull = 8;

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
    } else {
        block.start = reading;
        block.discontinuous = true;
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
}

} // namespace ostrane
