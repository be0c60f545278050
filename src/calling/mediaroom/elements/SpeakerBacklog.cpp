#include "calling/mediaroom/elements/SpeakerBacklog.h"

#include <algorithm>

namespace ostrane {

SpeakerBacklog::SpeakerBacklog(std::int64_t target, std::int64_t block, int patience)
    : m_block(block)
    , m_level(target)
    , m_patience(patience)
    , m_learning(patience)
{
}

bool SpeakerBacklog::drop(std::int64_t queued)
{
    // A burst is left out down to a block above the level, not just below where it was seen.
    m_trimming = queued > m_level + 4 * m_block || (m_trimming && queued > m_level + m_block);
    if (m_trimming) {
        m_over = 0;
        return true;
    }
    if (m_learning > 0) {
        m_learnt += queued;
        if (--m_learning == 0)
            m_level = std::min(m_learnt / m_patience, m_level + m_block);
        return false;
    }
    if (queued <= m_level + m_block) {
        m_over = 0;
        return false;
    }
    if (++m_over < m_patience)
        return false;
    m_over = 0;
    return true;
}

} // namespace ostrane
