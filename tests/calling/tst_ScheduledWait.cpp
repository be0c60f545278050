// A coroutine's wait on the scheduler: ends when the manual clock passes it, or early when
// cancelled or when its timer is dropped unfired.

#include "calling/timing/ScheduledWait.h"
#include "foundation/core/Detach.h"
#include "support/TestRegistry.h"
#include "support/calling/ManualScheduler.h"

#include <QCoro/QCoroTask>
#include <QTest>

using namespace ostrane;
using ostrane::test::ManualScheduler;

namespace {

// Runs one wait as a coroutine and leaves its result in the caller's optional: empty while the
// wait is suspended, true when the clock reached the time, false when it ended early. The tests
// start it detached and poll the optional, which is held by reference and so must outlive the
// coroutine.
QCoro::Task<> waitOn(SyncScheduler &scheduler, double seconds, CancellationToken token, std::optional<bool> &outcome)
{
    ScheduledWait wait(scheduler, seconds, std::move(token));
    outcome = co_await wait;
}

} // namespace

class TestScheduledWait : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void endsWhenTheClockPassesIt()
    {
        ManualScheduler scheduler;
        std::optional<bool> outcome;
        detach(waitOn(scheduler, 2, {}, outcome));
        scheduler.advance(1.9);
        // Lets a resume that was queued too early run, so that an empty outcome at 1.9 of 2
        // seconds means the wait still holds.
        QCoreApplication::processEvents();
        QCOMPARE(outcome, std::nullopt);
        scheduler.advance(0.1);
        QTRY_COMPARE(outcome, std::optional(true));
    }

    void cancellingOrDroppingTheTimerEndsItEarly()
    {
        ManualScheduler scheduler;
        CancellationToken token;
        std::optional<bool> cancelled;
        detach(waitOn(scheduler, 2, token, cancelled));
        token.cancel();
        QTRY_COMPARE(cancelled, std::optional(false));
        // Cancelling must also take the timer out of the scheduler, not leave it to fire later.
        QCOMPARE(scheduler.pendingCount(), 0);

        std::optional<bool> dropped;
        {
            // Leaving this block destroys the scheduler with the wait still pending, which is what
            // drops the timer.
            ManualScheduler gone;
            detach(waitOn(gone, 2, {}, dropped));
        }
        QTRY_COMPARE(dropped, std::optional(false));
    }
};

OSTRANE_TEST_MAIN(TestScheduledWait)
#include "tst_ScheduledWait.moc"
