// What stays queued ahead of the speaker through an hour's call when the sound card's clock and
// the pipeline's run apart, and that jitter alone never costs sound.

#include "calling/mediaroom/elements/SpeakerBacklog.h"
#include "support/TestRegistry.h"
#include "support/audio/SoundTimes.h"

#include <QRandomGenerator>
#include <QTest>

using namespace ostrane;

namespace {

using test::block;
using test::ms;
constexpr std::int64_t target = 80 * ms;

} // namespace

class TestSpeakerBacklog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void holdsTheDelayHeardThroughALongCall_data()
    {
        QTest::addColumn<double>("rate"); // the sound card's seconds of sound a second of ours
        QTest::addColumn<std::int64_t>("start"); // what is queued when the call's sound starts
        QTest::addColumn<int>("fewestDrops");
        QTest::addColumn<int>("mostDrops");
        QTest::newRow("the same clock") << 1.0 << target << 0 << 0;
        // An hour 0.1 % slow is 3.6 s too much: 180 blocks.
        QTest::newRow("a sound card 0.1 % slow") << 0.999 << target << 170 << 190;
        QTest::newRow("a sound card 0.1 % fast") << 1.001 << target << 0 << 0;
        // Blocks that wait a while for the server to take them are queued longer, steadily.
        QTest::newRow("steadily more than the target") << 1.0 << target + 3 * block / 2 << 0 << 0;
        // Sound held up while the call was set up comes in a burst: gone within two seconds.
        QTest::newRow("a burst of 1.8 s at the start") << 1.0 << 1800 * ms << 80 << 90;
    }

    void holdsTheDelayHeardThroughALongCall()
    {
        QFETCH(double, rate);
        QFETCH(std::int64_t, start);
        QFETCH(int, fewestDrops);
        QFETCH(int, mostDrops);
        SpeakerBacklog backlog(target, block, 50);
        QRandomGenerator random(46);
        // What is queued, as the server and the clock tell it: a block's worth of jitter.
        double queued = double(start);
        std::int64_t most = 0;
        int drops = 0;
        int underruns = 0;
        for (int i = 0; i < 180'000; ++i) { // an hour of 20 ms blocks
            const auto reading = std::int64_t(queued) + std::int64_t(random.bounded(int(block))) - block / 2;
            if (backlog.drop(reading))
                ++drops;
            else
                queued += double(block);
            queued -= double(block) * rate;
            if (queued < double(target - block)) {
                // The card ran dry: the server waits for its buffer to fill again.
                ++underruns;
                queued = double(target);
            }
            if (i >= 100)
                most = std::max(most, std::int64_t(queued));
        }
        QVERIFY2(drops >= fewestDrops && drops <= mostDrops, qPrintable(QString::number(drops)));
        QVERIFY2(most <= target + 3 * block, qPrintable(QString::number(double(most) / double(ms))));
        QVERIFY2(rate <= 1.0 || underruns <= 200, qPrintable(QString::number(underruns)));
    }

    void aBacklogThatPassesStartsTheCountAgain()
    {
        SpeakerBacklog backlog(target, block, 3);
        for (int i = 0; i < 3; ++i) // the steady level: the target
            QVERIFY(!backlog.drop(target));
        QCOMPARE(backlog.level(), target);
        const std::int64_t over = target + 2 * block;
        QVERIFY(!backlog.drop(over));
        QVERIFY(!backlog.drop(over));
        QVERIFY(!backlog.drop(target)); // a reading back in range
        QVERIFY(!backlog.drop(over));
        QVERIFY(!backlog.drop(over));
        QVERIFY(backlog.drop(over));
        QVERIFY(!backlog.drop(over)); // the next block counts afresh
        QVERIFY(!backlog.drop(target + 4 * block)); // a stalled thread's reading: not yet
        QVERIFY(backlog.drop(target + 5 * block)); // far behind: at once,
        QVERIFY(backlog.drop(over)); // down to a block above the level
        QVERIFY(!backlog.drop(target + block));
        QVERIFY(!backlog.drop(over)); // the count starts afresh
    }
};

OSTRANE_TEST_MAIN(TestSpeakerBacklog)
#include "tst_SpeakerBacklog.moc"
