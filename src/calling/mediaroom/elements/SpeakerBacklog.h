#pragma once

#include <cstdint>

namespace ostrane {

/// Keeps the sound queued ahead of a speaker near its level through a long call. The sound card's
/// clock and the pipeline's run apart: when the card plays slower, blocks come a little faster than
/// it takes them and the delay heard grows without end. What is queued while sound flows steadily
/// depends on the pipeline around the speaker as well as on the server's target (a block can wait a
/// while for the server to take it), so the level is learnt from the first `patience` blocks
/// played, at most a block above the target (what is left of a burst at the start would otherwise
/// stay heard). When what is queued then stays above the level by more than a block for `patience`
/// blocks in a row, one block is left out; a card that plays faster empties the queue, and the
/// sound server refills it after the underrun. Jitter of less than a block never drops sound. Sound
/// that comes more than four blocks beyond the level (a burst held up while the call was set up, a
/// source that was stalled) is left out block by block at once, down to a block above the level:
/// less is left to the count, since the server's figures move a block at a time, the device's delay
/// settles by a block in the stream's first second, and a loaded machine's threads wake a block or
/// two late. Nanoseconds.
class SpeakerBacklog
{
public:
    SpeakerBacklog(std::int64_t target, std::int64_t block, int patience);

    /// Whether to leave out the block that comes now, with `queued` ahead of the speaker.
    bool drop(std::int64_t queued);

    /// What is queued while sound flows steadily: the target until learnt.
    std::int64_t level() const { return m_level; }

private:
    std::int64_t m_block;
    std::int64_t m_level;
    int m_patience;
    int m_over = 0;
    bool m_trimming = false;
    int m_learning;
    std::int64_t m_learnt = 0;
};

} // namespace ostrane
