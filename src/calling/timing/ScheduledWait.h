#pragma once

#include "calling/timing/SyncScheduler.h"
#include "foundation/core/CancellationToken.h"

#include <coroutine>
#include <memory>

namespace ostrane {

/// Awaits a wait of `seconds` on a SyncScheduler, so that tests move it with a manual clock.
/// Name it before awaiting it (g++ 12 destroys a temporary of a co_await expression twice):
/// `ScheduledWait wait(scheduler, 0.5, token); if (!co_await wait) co_return;`. Gives true when the time
/// has passed, false when the token was cancelled or the scheduler dropped the timer unfired.
/// Resumes the waiting coroutine by a queued call, never from inside the timer's action.
/// Main thread only.
class ScheduledWait
{
public:
    ScheduledWait(SyncScheduler &scheduler, double seconds, CancellationToken cancellation = {});

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle);
    bool await_resume() const noexcept;

private:
    struct State;
    std::shared_ptr<State> m_state;
    SyncScheduler &m_scheduler;
    double m_seconds;
    CancellationToken m_cancellation;
};

} // namespace ostrane
