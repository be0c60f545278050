#pragma once

#include <cstdint>
#include <optional>

namespace ostrane {

/// The running times of captured blocks, for the echo canceller, which matches each block
/// against what the speaker played by these times. A block's time is when its sound reached
/// this process less what the sound server says it spent before that (the device's and the
/// transport's latency), and the two are followed apart:
/// - Arrivals: each block arrives where the one before ended, drawn an eighth of the way toward
///   when it was read, so that one reading's jitter moves the times little and a sound card whose
///   clock runs apart from the pipeline's cannot carry them away. A reading further than
///   `tolerance` from the line is passed over, as a late delivery; three in a row (sound lost to
///   an overrun) start the line again at the reading, marked as a break.
/// - The latency: the server's figure steps as a device settles or is set up anew, which loses no
///   sound, so the times follow it an eighth of the way a block, as far as the arrivals leave
///   room: a block starts within an eighth of `tolerance` of where the one before ended.
/// Nanoseconds.
class CaptureTimeline
{
public:
    explicit CaptureTimeline(std::int64_t tolerance);

    struct Block {
        std::int64_t start = 0;
        bool discontinuous = false;
    };

    /// The next block of `duration`, whose first sample reached us at `arrival`, `latency` after
    /// it was captured by the server's account. Starts are never negative and always later than
    /// the block before's.
    Block next(std::int64_t arrival, std::int64_t latency, std::int64_t duration);
    /// Starts a new line at the next block.
    void reset();

private:
    std::int64_t m_tolerance;
    std::optional<std::int64_t> m_lastArrival;
    std::int64_t m_expectedArrival = 0;
    std::int64_t m_latency = 0;
    std::int64_t m_lastStart = 0;
    int m_strayReadings = 0;
};

} // namespace ostrane
