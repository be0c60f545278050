#include "calling/timing/ScheduledWait.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace ostrane {

struct ScheduledWait::State {
    std::coroutine_handle<> handle;
    std::unique_ptr<SyncTimer> timer;
    bool elapsed = false;
    bool done = false;

    void finish(const std::shared_ptr<State> &self, bool timeUp)
    {
        if (done || !handle)
            return;
        done = true;
        elapsed = timeUp;
        if (timer && !timeUp)
            timer->invalidate();
        // The state lives in the coroutine's frame: a frame destroyed meanwhile is not resumed.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [weak = std::weak_ptr<State>(self), h = handle] {
                if (weak.lock())
                    h.resume();
            },
            Qt::QueuedConnection);
    }
};

namespace {

/// Lives in the timer's action: when the scheduler drops the action without running it, the
/// wait ends (unfinished) instead of leaving its coroutine suspended for ever.
template<typename State>
struct DropGuard {
    std::weak_ptr<State> state;
    ~DropGuard()
    {
        if (const auto s = state.lock())
            s->finish(s, false);
    }
};

} // namespace

ScheduledWait::ScheduledWait(SyncScheduler &scheduler, double seconds, CancellationToken cancellation)
    : m_state(std::make_shared<State>())
    , m_scheduler(scheduler)
    , m_seconds(seconds)
    , m_cancellation(std::move(cancellation))
{
}

void ScheduledWait::await_suspend(std::coroutine_handle<> handle)
{
    m_state->handle = handle;
    const std::weak_ptr<State> weak = m_state;
    const auto guard = std::make_shared<DropGuard<State>>();
    guard->state = weak;
    m_state->timer = m_scheduler.after(m_seconds, [weak, guard] {
        if (const auto state = weak.lock())
            state->finish(state, true);
    });
    m_cancellation.onCancel([weak] {
        if (const auto state = weak.lock())
            state->finish(state, false);
    });
}

bool ScheduledWait::await_resume() const noexcept
{
    return m_state->elapsed;
}

} // namespace ostrane
