#pragma once

#include <cstdint>

namespace ostrane {

/// Keeps the sound queued ahead of a speaker near its target through a long call. The sound
/// card's clock and the pipeline's run apart: when the card plays slower, blocks come a little
/// faster than it takes them and the delay heard grows without end. When what is queued stays
/// above the target by more than a block for `patience` blocks in a row, one block is left out;
/// a card that plays faster empties the queue, and the sound server refills it after the
/// underrun. Jitter of less than a block never drops sound. Sound that comes more than two
/// blocks late (a burst held up while the call was set up, a thread that was stalled) is left
/// out block by block at once. Nanoseconds.
class SpeakerBacklog
{
public:
    SpeakerBacklog(std::int64_t target, std::int64_t block, int patience);

    /// Whether to leave out the block that comes now, with `queued` ahead of the speaker.
    bool drop(std::int64_t queued);

private:
    std::int64_t m_limit;
    std::int64_t m_far;
    int m_patience;
    int m_over = 0;
};

} // namespace ostrane
