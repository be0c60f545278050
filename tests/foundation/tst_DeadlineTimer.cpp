#include "foundation/core/DeadlineTimer.h"

#include "support/ManualClock.h"
#include "support/TestRegistry.h"

#include <QSignalSpy>
#include <QTest>

using namespace ostrane;
using namespace ostrane::test;

class TestDeadlineTimer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pastDeadlineFiresOnTheNextTurn();
    void farDeadlineWaitsInSteps_data();
    void farDeadlineWaitsInSteps();
    void stopAndRestart();
};

void TestDeadlineTimer::pastDeadlineFiresOnTheNextTurn()
{
    ManualClock clock;
    DeadlineTimer timer(clock);
    QSignalSpy fired(&timer, &DeadlineTimer::fired);
    timer.start(clock.now()); // a deadline equal to now has come
    QCOMPARE(fired.size(), 0); // never inside start()
    QVERIFY(fired.wait(1000));
    QVERIFY(!timer.isActive());

    timer.start(QDateTime()); // an unreadable date counts as past
    QVERIFY(fired.wait(1000));
    QCOMPARE(fired.size(), 2);
}

void TestDeadlineTimer::farDeadlineWaitsInSteps_data()
{
    QTest::addColumn<qint64>("seconds");
    QTest::newRow("ten minutes") << qint64(600);
    QTest::newRow("past 24.8 days") << qint64(40 * 24 * 3600);
    QTest::newRow("ten years") << qint64(3650LL * 24 * 3600);
}

void TestDeadlineTimer::farDeadlineWaitsInSteps()
{
    QFETCH(qint64, seconds);
    ManualClock clock;
    DeadlineTimer timer(clock);
    QSignalSpy fired(&timer, &DeadlineTimer::fired);
    timer.start(clock.now().addSecs(seconds));
    QVERIFY(timer.nextCheckMs() > 0);
    QVERIFY(timer.nextCheckMs() <= DeadlineTimer::kMaxStepMs);

    // The machine sleeps: the wall clock jumps to a second before the deadline.
    clock.advance(seconds - 1);
    timer.recheck();
    QCOMPARE(fired.size(), 0);
    QVERIFY(timer.nextCheckMs() <= 1000);

    clock.advance(1);
    timer.recheck();
    QCOMPARE(fired.size(), 1);
    QVERIFY(!timer.isActive());
    timer.recheck();
    QCOMPARE(fired.size(), 1);
}

void TestDeadlineTimer::stopAndRestart()
{
    ManualClock clock;
    DeadlineTimer timer(clock);
    QSignalSpy fired(&timer, &DeadlineTimer::fired);
    timer.start(clock.now());
    timer.stop();
    clock.advance(10);
    timer.recheck(); // a stopped timer neither fires nor starts its step again
    QCOMPARE(fired.size(), 0);

    timer.start(clock.now().addSecs(5));
    timer.start(clock.now().addSecs(100)); // a new date replaces the old one
    clock.advance(50);
    timer.recheck();
    QCOMPARE(fired.size(), 0);
    QCOMPARE(timer.deadline(), clock.now().addSecs(50));
}

OSTRANE_TEST_MAIN(TestDeadlineTimer)
#include "tst_DeadlineTimer.moc"
