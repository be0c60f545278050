/*
 * Judges successive readings of queued sound: a large excess is dropped at once, a small one only
 * when it persists.
 */
#include "calling/mediaroom/SpeakerBacklog.h"

namespace ostrane {

SpeakerBacklog::SpeakerBacklog(std::int64_t target, std::int64_t block, int patience)
    : m_limit(target + block)
    , m_far(target + 2 * block)
    , m_patience(patience)
{
}

bool SpeakerBacklog::drop(std::int64_t queued)
{
    if (queued <= m_limit) {
        m_over = 0;
        return false;
    }
    if (queued > m_far) {
        m_over = 0;
        return true;
    }
    // With a patience of 3, the third such reading in a row drops; a reading within the limit
    // restarts the count.
    if (++m_over < m_patience)
        return false;
    m_over = 0;
    return true;
}

} // namespace ostrane
