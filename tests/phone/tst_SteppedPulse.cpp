#include "phone/common/SteppedPulse.h"

#include "support/TestRegistry.h"

#include <QDeadlineTimer>
#include <QSignalSpy>
#include <QTest>

using namespace ostrane;

class TestSteppedPulse : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void swellsInAndOut_data();
    void swellsInAndOut();
    void pulsesStepTogether();
};

void TestSteppedPulse::swellsInAndOut_data()
{
    QTest::addColumn<qint64>("elapsedMs");
    QTest::addColumn<qreal>("value");
    QTest::newRow("start") << qint64(0) << 0.0;
    QTest::newRow("a quarter in, eased") << qint64(275) << 0.125;
    QTest::newRow("halfway in") << qint64(550) << 0.5;
    QTest::newRow("swollen") << qint64(1100) << 1.0;
    QTest::newRow("halfway out") << qint64(1650) << 0.5;
    QTest::newRow("back") << qint64(2200) << 0.0;
    QTest::newRow("the next swell") << qint64(2200 + 550) << 0.5;
}

void TestSteppedPulse::swellsInAndOut()
{
    QFETCH(qint64, elapsedMs);
    QFETCH(qreal, value);
    QCOMPARE(SteppedPulse::valueAt(elapsedMs), value);
}

// Two pulses started apart step at the same moments, ten times a second, so a window that shows
// both draws one frame a step; a stopped pulse is back at rest and steps no more.
void TestSteppedPulse::pulsesStepTogether()
{
    SteppedPulse first;
    SteppedPulse second;
    QList<qint64> firstSteps;
    QList<qint64> secondSteps;
    const auto now = [] { return QDeadlineTimer::current(Qt::PreciseTimer).deadline(); };
    connect(&first, &SteppedPulse::valueChanged, this, [&] { firstSteps.append(now()); });
    connect(&second, &SteppedPulse::valueChanged, this, [&] { secondSteps.append(now()); });
    first.setRunning(true);
    QTRY_COMPARE(firstSteps.size(), 1);
    second.setRunning(true);
    QTRY_VERIFY(secondSteps.size() >= 6);
    const qint64 firstAt = firstSteps.constFirst();
    const qint64 lastAt = secondSteps.constLast();
    // Ten steps a second, a little late under load, never early.
    QVERIFY2(lastAt - firstAt >= 590, qPrintable(QString::number(lastAt - firstAt)));
    for (const qint64 at : std::as_const(secondSteps)) {
        QVERIFY2(
            std::any_of(firstSteps.cbegin(), firstSteps.cend(), [at](qint64 step) { return std::abs(step - at) < 20; }),
            qPrintable(QString::number(at)));
    }
    QVERIFY(first.value() > 0);

    QSignalSpy stopped(&first, &SteppedPulse::valueChanged);
    first.setRunning(false);
    QCOMPARE(first.value(), 0.0);
    QCOMPARE(stopped.size(), 1);
    const qsizetype stepsOfTheOther = secondSteps.size();
    QTRY_VERIFY(secondSteps.size() > stepsOfTheOther + 2);
    QCOMPARE(stopped.size(), 1);
}

OSTRANE_TEST_MAIN(TestSteppedPulse)
#include "tst_SteppedPulse.moc"
