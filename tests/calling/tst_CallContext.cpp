/*
 * Exercises the record kept for a call's telemetry: network kind and gaps, low power, heat, mute
 * time and the first time of each mark. Times are plain seconds passed in by the tests, so gaps
 * and spans can be worked out by hand. Reports count only after join() has run; before that they
 * leave the record as it was. The remaining tests cover the collection that passes a report on to
 * its calls, the conversion of names to snake case, and the clock.
 */
#include "calling/telemetry/CallClock.h"
#include "calling/telemetry/CallContexts.h"
#include "calling/telemetry/SnakeCased.h"
#include "support/TestRegistry.h"

#include <QTest>

using namespace ostrane;

namespace {

using Kind = std::optional<QString>;

// Gives a joined call whose action lies one second before the join: with the default, action is 9
// and joinedAt is 10. Passing std::nullopt as the kind means joining while there is no network
// path.
CallContext joined(const Kind &kind = QStringLiteral("wifi"), double at = 10)
{
    CallContext context(false, false);
    context.action = at - 1;
    context.join(at, kind, false, false, std::nullopt);
    return context;
}

} // namespace

class TestCallContext : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void reportsBeforeJoiningChangeNothing();
    void networkChangesAndGaps();
    void repeatedLossCountsOneDrop();
    void joiningWithoutPathOpensNoGap();
    void thermalNeverGoesDown();
    void lowPowerOnceOnStaysOn();
    void contextsApplyToEveryCall();
    void marksNeedActionAndKeepTheFirstTime();
    void muteSpans();
    void thermalNames();
    void snakeCased_data();
    void snakeCased();
    void callClockStartsAtFirstUse();
};

// The action is set but the call has not joined, which shows that joining is what opens the record
// to reports. Comparing with a full copy also catches a change in a field that the test does not
// name.
void TestCallContext::reportsBeforeJoiningChangeNothing()
{
    CallContext context(false, false);
    context.action = 1;
    const CallContext before = context;
    context.networkChanged(QStringLiteral("wifi"), 2);
    context.networkChanged(std::nullopt, 3);
    context.powerChanged(true, QStringLiteral("critical"));
    context.thermalChanged(QStringLiteral("serious"));
    context.muteChanged(true, 4);
    QCOMPARE(context, before);
}

void TestCallContext::networkChangesAndGaps()
{
    CallContext context = joined(QStringLiteral("wifi"), 10);
    // Reporting the same kind again is not a change, so only the switch at 12 counts.
    context.networkChanged(QStringLiteral("wifi"), 11);
    context.networkChanged(QStringLiteral("cellular"), 12);
    context.networkChanged(std::nullopt, 20);
    // The path returns 3.5 seconds after the loss at 20. It comes back as cellular, the kind in
    // use before the gap, so the change count stays at 1.
    context.networkChanged(QStringLiteral("cellular"), 23.5);
    QCOMPARE(context.network.start, u"wifi"_qs);
    QCOMPARE(context.network.last, u"cellular"_qs);
    QCOMPARE(context.network.count, 1);
    QCOMPARE(context.drops, 1);
    QCOMPARE(context.unavailable, 3.5);
    QCOMPARE(context.unavailableSince, std::nullopt);
    QCOMPARE(context.joinedAt, 10.0);
}

void TestCallContext::repeatedLossCountsOneDrop()
{
    CallContext context = joined();
    context.networkChanged(std::nullopt, 15);
    // The second report falls inside the open gap. The start stays at 15, so a later return would
    // measure the gap from the first loss.
    context.networkChanged(std::nullopt, 18);
    QCOMPARE(context.drops, 1);
    QCOMPARE(context.unavailableSince, 15.0);
    QVERIFY(!context.networkUp);
}

// A drop needs a path that was up before. Here there was none, so a further loss report opens no
// gap, and the first kind seen at 13 becomes the start without adding unavailable time.
void TestCallContext::joiningWithoutPathOpensNoGap()
{
    CallContext context = joined(std::nullopt);
    context.networkChanged(std::nullopt, 12);
    QCOMPARE(context.drops, 0);
    QCOMPARE(context.unavailableSince, std::nullopt);
    QCOMPARE(context.network.start, std::nullopt);
    context.networkChanged(QStringLiteral("ethernet"), 13);
    QCOMPARE(context.network.start, u"ethernet"_qs);
    QCOMPARE(context.unavailable, 0.0);
}

// Keeps the worst level seen. "fair" ranks below "serious" and is ignored, and so is "boiling",
// which is not a known name.
void TestCallContext::thermalNeverGoesDown()
{
    CallContext context = joined();
    context.thermalChanged(QStringLiteral("serious"));
    context.thermalChanged(QStringLiteral("fair"));
    QCOMPARE(context.thermal, u"serious"_qs);
    context.thermalChanged(QStringLiteral("boiling"));
    QCOMPARE(context.thermal, u"serious"_qs);
    // Power reports carry a heat level as well, and it follows the same rule of only going up.
    context.powerChanged(false, QStringLiteral("critical"));
    QCOMPARE(context.thermal, u"critical"_qs);
}

void TestCallContext::lowPowerOnceOnStaysOn()
{
    CallContext context = joined();
    QCOMPARE(context.lowPower, false); // joining notes the mode of that moment
    context.powerChanged(true, std::nullopt);
    // Turning the mode off again does not clear the flag: the record tells whether low power was
    // on at some point after joining. The missing heat level leaves that field empty.
    context.powerChanged(false, std::nullopt);
    QCOMPARE(context.lowPower, true);
    QCOMPARE(context.thermal, std::nullopt);
}

void TestCallContext::contextsApplyToEveryCall()
{
    CallContexts all;
    all.contexts.insert(u"A"_qs, joined(QStringLiteral("wifi")));
    // Not joined, so the shared reports must pass it by. The final comparison with this copy
    // proves that they did.
    CallContext waiting(false, false);
    all.contexts.insert(u"B"_qs, waiting);
    all.networkChanged(QStringLiteral("cellular"), 30);
    all.powerChanged(true, QStringLiteral("fair"));
    QCOMPARE(all.contexts[u"A"_qs].network.count, 1);
    QCOMPARE(all.contexts[u"A"_qs].lowPower, true);
    QCOMPARE(all.contexts[u"A"_qs].thermal, u"fair"_qs);
    QCOMPARE(all.contexts[u"B"_qs], waiting);
}

// A mark recorded before the action is dropped, not saved for later. After the action at 4 the
// first time wins, so the report at 6 does not replace 5.
void TestCallContext::marksNeedActionAndKeepTheFirstTime()
{
    CallContext context(false, false);
    context.recordMark(CallContext::Mark::ringing, 5);
    QVERIFY(context.marks.isEmpty());
    context.action = 4;
    context.recordMark(CallContext::Mark::ringing, 5);
    context.recordMark(CallContext::Mark::ringing, 6);
    QCOMPARE(context.marks.value(CallContext::Mark::ringing), 5.0);
}

// The span opens at the join because the call joins muted. The repeated mute at 11 does not
// restart it, the unmute at 14 closes it with 14 - 10 = 4 seconds, and the unmute at 15 finds
// nothing open.
void TestCallContext::muteSpans()
{
    CallContext context(false, false);
    context.join(10, QStringLiteral("wifi"), true, false, std::nullopt); // joins muted
    QCOMPARE(context.mutedSince, 10.0);
    context.muteChanged(true, 11); // already open
    context.muteChanged(false, 14);
    context.muteChanged(false, 15);
    QCOMPARE(context.muted, 4.0);
    QCOMPARE(context.mutedSince, std::nullopt);
    // A second join is ignored as a whole: it asks for a muted start, yet no new span opens.
    context.join(20, std::nullopt, true, true, std::nullopt); // joins once only
    QCOMPARE(context.joinedAt, 10.0);
    QCOMPARE(context.mutedSince, std::nullopt);
}

// Levels run from 0 to 3. A number on either side of that range gives no name, not the nearest
// one.
void TestCallContext::thermalNames()
{
    QCOMPARE(CallContext::thermalName(0), u"nominal"_qs);
    QCOMPARE(CallContext::thermalName(3), u"critical"_qs);
    QCOMPARE(CallContext::thermalName(4), std::nullopt);
    QCOMPARE(CallContext::thermalName(-1), std::nullopt);
}

void TestCallContext::snakeCased_data()
{
    QTest::addColumn<std::optional<QString>>("name");
    QTest::addColumn<QString>("reason");
    QTest::newRow("camel case") << std::optional(u"roomDeleted"_qs) << u"room_deleted"_qs;
    // An underscore goes before a capital only after a lowercase letter or a digit, so a run of
    // capitals stays together: no break appears before "Signal".
    QTest::newRow("capitals") << std::optional(u"ABCSignal"_qs) << u"abcsignal"_qs;
    QTest::newRow("digit before capital") << std::optional(u"v2Name"_qs) << u"v2_name"_qs;
    // A run of separators becomes a single underscore. When nothing else is left, as in the next
    // two rows, the result is "unknown".
    QTest::newRow("spaces and hyphen") << std::optional(u"a - b"_qs) << u"a_b"_qs;
    QTest::newRow("two hyphens") << std::optional(u"--"_qs) << u"unknown"_qs;
    QTest::newRow("two underscores") << std::optional(u"__"_qs) << u"unknown"_qs;
    QTest::newRow("empty") << std::optional(QString()) << u"unknown"_qs;
    QTest::newRow("nothing") << std::optional<QString>() << u"unknown"_qs;
    QTest::newRow("trailing punctuation") << std::optional(u"Timeout!"_qs) << u"timeout"_qs;
    // The result is cut to 64 characters.
    QTest::newRow("100 characters") << std::optional(QString(100, u'a')) << QString(64, u'a');
}

void TestCallContext::snakeCased()
{
    QFETCH(std::optional<QString>, name);
    QFETCH(QString, reason);
    // The qualifier is required: inside the class the plain name would find the test slot and not
    // the function under test.
    QCOMPARE(ostrane::snakeCased(name), reason);
}

void TestCallContext::callClockStartsAtFirstUse()
{
    const double first = CallClock::now();
    // The upper bound holds only if the clock was first used less than a second ago, so a test
    // that reads it earlier in the same process could make this one fail.
    QVERIFY(first >= 0 && first < 1);
    // Two quick readings may be equal, so the clock is only required not to run backwards.
    QVERIFY(CallClock::now() >= first);
}

OSTRANE_TEST_MAIN(TestCallContext)
#include "tst_CallContext.moc"
