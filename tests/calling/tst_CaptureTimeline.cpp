// The capture's block times against the sound server's readings: steady through jitter, held to
// a clock that runs apart, started again after lost sound, moved smoothly when the server's
// latency figure steps, and always moving forward.

#include "calling/mediaroom/elements/CaptureTimeline.h"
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
        QTest::addColumn<std::int64_t>("latency"); // between capture and arrival, as the server says
        QTest::newRow("the same clock, readings jitter 3 ms") << 1.0 << 3 * ms << 0 * ms;
        QTest::newRow("a sound card 0.1 % fast") << 1.001 << 1 * ms << 0 * ms;
        QTest::newRow("a sound card 0.1 % slow") << 0.999 << 1 * ms << 0 * ms;
        QTest::newRow("a device that holds 30 ms") << 1.0 << 3 * ms << 30 * ms;
    }

    void followsTheServersClock()
    {
        QFETCH(double, rate);
        QFETCH(std::int64_t, jitter);
        QFETCH(std::int64_t, latency);
        // A minute of blocks: counted alone, 0.1 % would be 60 ms off by its end.
        CaptureTimeline timeline(20 * ms);
        QRandomGenerator random(46);
        std::int64_t last = -1;
        for (int i = 0; i < 3000; ++i) {
            const auto truth = std::int64_t(double(i) * double(block) / rate) + 1000 * ms;
            const std::int64_t arrival = truth + latency + random.bounded(2 * qint64(jitter) + 1) - jitter;
            const CaptureTimeline::Block next = timeline.next(arrival, latency, block);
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
        const auto next = [&timeline](std::int64_t arrival) { return timeline.next(arrival, 0, block); };
        for (int i = 0; i < 10; ++i)
            QCOMPARE(next(i * block).start, i * block);
        // One block delivered 50 ms late: the sound was not, the line stays.
        const CaptureTimeline::Block late = next(10 * block + 50 * ms);
        QVERIFY(!late.discontinuous);
        QCOMPARE(late.start, 10 * block);
        QCOMPARE(next(11 * block).start, 11 * block);
        // 100 ms that the server dropped: every reading says so, and the line starts again there.
        QCOMPARE(next(12 * block + 100 * ms).start, 12 * block);
        QCOMPARE(next(13 * block + 100 * ms).start, 13 * block);
        const CaptureTimeline::Block after = next(14 * block + 100 * ms);
        QVERIFY(after.discontinuous);
        QCOMPARE(after.start, 14 * block + 100 * ms);
        QVERIFY(!next(15 * block + 100 * ms).discontinuous);
        // Readings far behind never take the times back; a reset starts a new line.
        for (int i = 0; i < 3; ++i) {
            const CaptureTimeline::Block behind = next(i * block);
            QVERIFY(behind.start > 15 * block + 100 * ms);
        }
        timeline.reset();
        const CaptureTimeline::Block fresh = next(-5 * ms);
        QVERIFY(fresh.discontinuous);
        QCOMPARE(fresh.start, 0); // running times start at nothing
    }

    void followsAStepInTheLatencyWithoutABreak_data()
    {
        QTest::addColumn<std::int64_t>("firstArrival");
        QTest::addColumn<std::int64_t>("before");
        QTest::addColumn<std::int64_t>("after");
        // What the server said of a null output's monitor as it settled: 0.6 ms, then 20.6 ms (the
        // device's latency and the transport's), a little more than a block apart.
        QTest::newRow("up as the device settles") << 1000 * ms << std::int64_t{617'000} << std::int64_t{20'631'000};
        QTest::newRow("down as much") << 1000 * ms << std::int64_t{20'631'000} << std::int64_t{617'000};
        QTest::newRow("up by 100 ms") << 1000 * ms << 5 * ms << 105 * ms;
        // The stream's first block said to be captured before the stream began.
        QTest::newRow("more than the stream's start") << 0 * ms << std::int64_t{20'631'000} << std::int64_t{20'631'000};
    }

    void followsAStepInTheLatencyWithoutABreak()
    {
        QFETCH(std::int64_t, firstArrival);
        QFETCH(std::int64_t, before);
        QFETCH(std::int64_t, after);
        // The sound keeps arriving every 20 ms: nothing was lost, only the server's figure moved,
        // from the second block on, while the line still settles from a first block read late.
        CaptureTimeline timeline(20 * ms);
        std::int64_t last = 0;
        for (int i = 0; i < 200; ++i) {
            const std::int64_t arrival = firstArrival + i * block + (i == 0 ? 19 * ms : 0);
            const CaptureTimeline::Block next = timeline.next(arrival, i == 0 ? before : after, block);
            QCOMPARE(next.discontinuous, i == 0);
            QVERIFY(next.start >= 0);
            if (i > 0) {
                const std::int64_t step = next.start - last;
                QVERIFY2(step >= block - 5 * ms / 2 && step <= block + 5 * ms / 2,
                         qPrintable(u"block %1 starts %2 ms after the last"_qs.arg(i).arg(double(step) / ms)));
            }
            last = next.start;
        }
        const std::int64_t settled = firstArrival + 199 * block - after;
        QVERIFY2(std::abs(last - settled) < ms,
                 qPrintable(u"the last block starts %1 ms off"_qs.arg(double(last - settled) / ms)));
    }
};

OSTRANE_TEST_MAIN(TestCaptureTimeline)
#include "tst_CaptureTimeline.moc"
