/*
 * Checks the timer rules of two schedulers. MainScheduler runs on real time, so its tests spin the
 * event loop until a count is reached, then wait through a quiet period to show that nothing more
 * comes. ManualScheduler moves only when advance() is called, so its tests compare exact times and
 * orders. In both, invalidating a timer stops it, while dropping its handle leaves it running.
 */
#include "calling/timing/MainScheduler.h"
#include "support/QuietPeriod.h"
#include "support/TestRegistry.h"
#include "support/calling/ManualScheduler.h"

#include <QPointer>
#include <QTest>

using namespace ostrane;
using ostrane::test::ManualScheduler;

class TestSyncScheduler : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void mainOneShotFiresOnce();
    void mainRepeatingStopsOnInvalidate();
    void mainDroppedHandleKeepsTimer();
    void manualRepeatingFirstAfterOneInterval();
    void manualInvalidateIsIdempotent();
    void manualFiresInDueOrderWithinOneAdvance();
};

void TestSyncScheduler::mainOneShotFiresOnce()
{
    MainScheduler scheduler;
    int calls = 0;
    auto timer = scheduler.after(0.005, [&] { ++calls; });
    QTRY_COMPARE(calls, 1);
    timer->invalidate(); // after it fired: nothing happens
    timer->invalidate();
    ostrane::test::quietPeriod(30); // six of its intervals: a one-shot timer fires once
    QCOMPARE(calls, 1);
}

void TestSyncScheduler::mainRepeatingStopsOnInvalidate()
{
    MainScheduler scheduler;
    int calls = 0;
    auto timer = scheduler.every(0.005, [&] { ++calls; });
    QCOMPARE(calls, 0); // never at once
    // Three calls prove that it repeats; a one-shot would stop at one.
    QTRY_VERIFY(calls >= 3);
    timer->invalidate();
    const int stoppedAt = calls;
    ostrane::test::quietPeriod(30); // six of its intervals
    QCOMPARE(calls, stoppedAt);
}

void TestSyncScheduler::mainDroppedHandleKeepsTimer()
{
    MainScheduler scheduler;
    auto owner = std::make_unique<QObject>();
    QPointer<QObject> weakOwner(owner.get());
    int calls = 0;
    int ownerlessCalls = 0;
    // The handle is dropped at once, and the owner dies before the event loop runs again. The
    // action therefore has to check its QPointer itself, as the timer is not tied to the owner.
    scheduler
        .after(0.005,
               [&, weakOwner] {
                   if (!weakOwner) {
                       ++ownerlessCalls;
                       return;
                   }
                   ++calls;
               })
        .reset();
    owner.reset();
    QTRY_COMPARE(ownerlessCalls, 1); // the action still comes and finds its owner gone
    QCOMPARE(calls, 0);
}

void TestSyncScheduler::manualRepeatingFirstAfterOneInterval()
{
    ManualScheduler clock;
    QList<double> ticks;
    auto heartbeat = clock.every(30, [&] { ticks.append(clock.now()); });
    clock.advance(29.9);
    QVERIFY(ticks.isEmpty());
    // One advance from 29.9 to 90 passes three due times. now() inside the action gives each due
    // time, not the end of the advance, hence 30, 60, 90.
    clock.advance(60.1);
    QCOMPARE(ticks, (QList<double>{30, 60, 90}));
    heartbeat->invalidate();
    clock.advance(100);
    QCOMPARE(ticks.size(), 3);
    QCOMPARE(clock.pendingCount(), 0);
}

void TestSyncScheduler::manualInvalidateIsIdempotent()
{
    ManualScheduler clock;
    int calls = 0;
    auto once = clock.after(1, [&] { ++calls; });
    clock.advance(1);
    QCOMPARE(calls, 1);
    once->invalidate();
    once->invalidate();
    // Asked for at 1, so due at 3; the advance to 6 passes it.
    auto dropped = clock.after(2, [&] { ++calls; });
    dropped.reset(); // dropping a handle does not stop the timer
    QCOMPARE(clock.pendingDelays(), QList<double>{2});
    clock.advance(5);
    QCOMPARE(calls, 2);
}

void TestSyncScheduler::manualFiresInDueOrderWithinOneAdvance()
{
    ManualScheduler clock;
    QStringList order;
    std::unique_ptr<SyncTimer> chained;
    auto late = clock.after(5, [&] { order.append(QStringLiteral("late")); });
    auto early = clock.after(1, [&] {
        order.append(QStringLiteral("early"));
        // Requested while the clock stands at 1, so due at 3: ahead of "late" at 5, though
        // requested after it and in the middle of the advance.
        chained = clock.after(2, [&] { order.append(QStringLiteral("chained")); });
    });
    clock.advance(10);
    QCOMPARE(order, (QStringList{u"early"_qs, u"chained"_qs, u"late"_qs}));
    QCOMPARE(clock.requestedDelays(), (QList<double>{5, 1, 2}));
}

OSTRANE_TEST_MAIN(TestSyncScheduler)
#include "tst_SyncScheduler.moc"
