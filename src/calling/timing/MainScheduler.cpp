/*
 * Runs scheduled actions as QTimers on the application's event loop. after() and every() both go
 * through start(), which creates the timer, connects the action and returns a Handle. The Handle
 * only watches the timer through a QPointer, so it can outlive it.
 */
#include "calling/timing/MainScheduler.h"

#include "calling/telemetry/CallClock.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <limits>

namespace ostrane {

namespace {

class Handle : public SyncTimer
{
public:
    explicit Handle(QTimer *timer)
        : m_timer(timer)
    {
    }

    void invalidate() override
    {
        if (!m_timer)
            return;
        m_timer->stop();
        m_timer->deleteLater();
        m_timer.clear();
    }

private:
    QPointer<QTimer> m_timer;
};

int milliseconds(double seconds)
{
    // Written as a negated comparison so that NaN also gives 0, as zero and negative waits do.
    // Waits too long for an int are capped instead of overflowing.
    if (!(seconds > 0))
        return 0;
    const double ms = std::round(seconds * 1000.0);
    return int(std::min(ms, double(std::numeric_limits<int>::max())));
}

} // namespace

std::unique_ptr<SyncTimer> MainScheduler::after(double seconds, Action action)
{
    return start(seconds, false, std::move(action));
}

std::unique_ptr<SyncTimer> MainScheduler::every(double seconds, Action action)
{
    return start(seconds, true, std::move(action));
}

double MainScheduler::now() const
{
    return CallClock::now();
}

std::unique_ptr<SyncTimer> MainScheduler::start(double seconds, bool repeating, Action action)
{
    // The application object, not the handle, keeps the timer alive.
    auto *timer = new QTimer(QCoreApplication::instance());
    timer->setTimerType(Qt::PreciseTimer);
    timer->setSingleShot(!repeating);
    timer->setInterval(milliseconds(seconds));
    QObject::connect(timer, &QTimer::timeout, timer, [timer, repeating, action = std::move(action)] {
        // Deletion is deferred to the event loop, so the timer still exists while the action runs,
        // even if the action invalidates its own handle.
        if (!repeating)
            timer->deleteLater();
        action();
    });
    timer->start();
    return std::make_unique<Handle>(timer);
}

} // namespace ostrane
