#pragma once

#include "calling/timing/SyncScheduler.h"

#include <memory>

namespace ostrane {

/// One purpose's timer slot on a SyncScheduler: starting it again or destroying it stops the
/// timer it held, so a slot never leaves a timer behind. Main thread only.
class RealtimeTimer
{
public:
    explicit RealtimeTimer(SyncScheduler &scheduler)
        : m_scheduler(scheduler)
    {
    }
    ~RealtimeTimer() { stop(); }
    RealtimeTimer(const RealtimeTimer &) = delete;
    RealtimeTimer &operator=(const RealtimeTimer &) = delete;

    /// Calls the action once after `milliseconds`, unless stopped or started again first.
    void start(int milliseconds, SyncScheduler::Action action)
    {
        stop();
        m_timer = m_scheduler.after(milliseconds / 1000.0, [this, action = std::move(action)] {
            m_timer.reset(); // fired: nothing left to stop
            action();
        });
    }
    void stop()
    {
        if (m_timer) {
            m_timer->invalidate();
            m_timer.reset();
        }
    }
    bool isActive() const { return bool(m_timer); }

private:
    SyncScheduler &m_scheduler;
    std::unique_ptr<SyncTimer> m_timer;
};

} // namespace ostrane
