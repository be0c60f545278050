/*
 * Waits for a wall-clock date in single-shot steps: start() arms one, and its timeout runs
 * recheck(), which either arms the next or stops and emits fired().
 */
#include "foundation/core/DeadlineTimer.h"

#include <algorithm>

namespace ostrane {

DeadlineTimer::DeadlineTimer(const WallClock &clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
{
    m_step.setSingleShot(true);
    m_step.setTimerType(Qt::PreciseTimer);
    connect(&m_step, &QTimer::timeout, this, &DeadlineTimer::recheck);
}

void DeadlineTimer::start(const QDateTime &deadline)
{
    m_deadline = deadline;
    m_active = true;
    const qint64 remaining = std::clamp<qint64>(m_clock.now().msecsTo(deadline), 0, kMaxStepMs);
    m_step.start(int(remaining));
}

void DeadlineTimer::stop()
{
    m_active = false;
    m_step.stop();
}

void DeadlineTimer::recheck()
{
    if (!m_active)
        return;
    if (m_clock.now() < m_deadline) {
        start(m_deadline);
        return;
    }
    // Stopping comes before the signal, so a slot that calls start() keeps its new wait.
    stop();
    Q_EMIT fired();
}

} // namespace ostrane
