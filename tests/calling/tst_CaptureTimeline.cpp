// The capture's block times against the sound server's readings: steady through jitter, held to
// a clock that runs apart, started again after lost sound, and always moving forward.

#include "calling/mediaroom/CaptureTimeline.h"
#include "support/TestRegistry.h"
#include "support/audio/SoundTimes.h"

#include <QRandomGenerator>
#include <QTest>

using namespace ostrane;

namespace {

using test::block;
using test::ms;

} // namespace

class TestCaptureTimeline : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void followsTheServersClock_data()
    {
        QTest::addColumn<double>("rate"); // the server's seconds per second of ours
        QTest::addColumn<std::int64_t>("jitter");
        QTest::newRow("the same clock, readings jitter 3 ms") << 1.0 << 3 * ms;
        QTest::newRow("a sound card 0.1 % fast") << 1.001 << 1 * ms;
        QTest::newRow("a sound card 0.1 % slow") << 0.999 << 1 * ms;
    }

    void followsTheServersClock()
    {
        QFETCH(double, rate);
        QFETCH(std::int64_t, jitter);
        // A minute of blocks: counted alone, 0.1 % would be 60 ms off by its end.
        CaptureTimeline timeline(20 * ms);
        QRandomGenerator random(46);
        std::int64_t last = -1;
        for (int i = 0; i < 3000; ++i) {
            const auto truth = std::int64_t(double(i) * double(block) / rate) + 1000 * ms;
            const std::int64_t reading = truth + random.bounded(2 * qint64(jitter) + 1) - jitter;
            const CaptureTimeline::Block next = timeline.next(reading, block);
            QCOMPARE(next.discontinuous, i == 0);
            QVERIFY2(std::abs(next.start - truth) < jitter + ms / 2,
                     qPrintable(u"block %1 starts %2 ms off"_qs.arg(i).arg(double(next.start - truth) / ms)));
            if (i > 0) {
                const std::int64_t step = next.start - last;
                QVERIFY2(std::abs(step - block) <= jitter, qPrintable(QString::number(double(step) / ms)));
            }
            last = next.start;
        }
    }

    void startsAgainWhereSoundWasLost()
    {
        CaptureTimeline timeline(20 * ms);
        for (int i = 0; i < 10; ++i)
            QCOMPARE(timeline.next(i * block, block).start, i * block);
        // One block delivered 50 ms late: the sound was not, the line stays.
        const CaptureTimeline::Block late = timeline.next(10 * block + 50 * ms, block);
        QVERIFY(!late.discontinuous);
        QCOMPARE(late.start, 10 * block);
        QCOMPARE(timeline.next(11 * block, block).start, 11 * block);
        // 100 ms that the server dropped: every reading says so, and the line starts again there.
        QCOMPARE(timeline.next(12 * block + 100 * ms, block).start, 12 * block);
        QCOMPARE(timeline.next(13 * block + 100 * ms, block).start, 13 * block);
        const CaptureTimeline::Block after = timeline.next(14 * block + 100 * ms, block);
        QVERIFY(after.discontinuous);
        QCOMPARE(after.start, 14 * block + 100 * ms);
        QVERIFY(!timeline.next(15 * block + 100 * ms, block).discontinuous);
        // Readings far behind never take the times back; a reset starts a new line.
        for (int i = 0; i < 3; ++i) {
            const CaptureTimeline::Block behind = timeline.next(i * block, block);
            QVERIFY(behind.start > 15 * block + 100 * ms);
        }
        timeline.reset();
        const CaptureTimeline::Block fresh = timeline.next(-5 * ms, block);
        QVERIFY(fresh.discontinuous);
        QCOMPARE(fresh.start, 0); // running times start at nothing
    }
};

OSTRANE_TEST_MAIN(TestCaptureTimeline)
#include "tst_CaptureTimeline.moc"
