#pragma once

#include <cstdint>
#include <optional>

namespace ostrane {

/// The running times of captured blocks, for the echo canceller, which matches each block
/// against what the speaker played by these times. Each block starts where the one before ended,
/// drawn an eighth of the way toward when the sound server says it was captured: one reading's
/// jitter moves the times little, and a sound card whose clock runs apart from the pipeline's
/// cannot carry them away. A reading further than `tolerance` from the line is passed over, as
/// a late delivery; three in a row (sound lost to an overrun) start the line again at the
/// reading, marked as a break. Nanoseconds.
class CaptureTimeline
{
public:
    explicit CaptureTimeline(std::int64_t tolerance);

    struct Block {
        std::int64_t start = 0;
        bool discontinuous = false;
    };

    /// The next block of `duration`, which the server says was captured from `reading` on.
    /// Starts are never negative and always later than the block before's.
    Block next(std::int64_t reading, std::int64_t duration);
    /// Starts a new line at the next block.
    void reset();

private:
    std::int64_t m_tolerance;
    std::optional<std::int64_t> m_lastStart;
    std::int64_t m_expected = 0;
    int m_strayReadings = 0;
};

} // namespace ostrane
