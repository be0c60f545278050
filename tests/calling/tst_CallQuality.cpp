/*
 * Checks how a call quality report is completed by `finish`, written as JSON and read back. Small
 * builders supply a filled report, a joined call context and a fixed environment; the cases pass
 * these to `finish` and compare the returned report or its bytes. Times are plain seconds picked
 * by the tests, so open spans and rounding depend on no clock. The last cases cover where
 * environment values come from: raw device model bytes and the bundle's metadata.
 */
#include "calling/telemetry/CallQuality.h"
#include "calling/telemetry/QualityEnvironment.h"
#include "foundation/core/BundleInfo.h"
#include "foundation/json/OrderedJson.h"
#include "support/TestRegistry.h"

#include <QRegularExpression>
#include <QTest>

using namespace ostrane;

namespace {

/// A report with every member the accumulator fills.
CallQuality audioReport()
{
    CallQuality report;
    report.sdk = QStringLiteral("rooms/1.0");
    // The muted and network-unavailable seconds are left at their defaults, because `finish` takes
    // both from the call context.
    report.seconds =
        CallQuality::Seconds{.joined = 61.5, .sampled = 54, .held = 0, .reconnecting = 0, .reconnecting_max = 0};
    report.reconnects = 0;
    report.quality_seconds = CallQuality::States{.excellent = 50.2, .good = 11.3, .poor = 0, .lost = 0};
    report.transport = CallQuality::Transport{
        .protocol = QStringLiteral("udp"), .relay = false, .pair_changes = 1, .rtt_ms_mean = 42, .rtt_ms_max = 80};
    report.out = CallQuality::Outbound{.codec = QStringLiteral("opus"), .packets = 3000, .bytes = 240000};
    report.worst = CallQuality::Worst{
        .at_s = 12.5, .span_s = 4.6, .concealed_pct = 5, .audible_pct = 3, .loss_pct = 4, .jitter_ms = 12};
    report.in = CallQuality::Inbound{
        .codec = QStringLiteral("opus"), .packets = 2990, .lost = 10, .energy = 0.125, .duration_s = 61.2};
    return report;
}

// The join comes 1.5 s after the action, at 101.5 against 100, and the tests finish this context
// at later times, from 130 on. It sets no claim retries and no disconnect reason, so their keys
// are absent from the file form.
CallContext joinedContext()
{
    CallContext context(false, false);
    context.action = 100;
    context.join(101.5, QStringLiteral("wifi"), false, false, QStringLiteral("nominal"));
    return context;
}

QualityEnvironment environment()
{
    return {.app = QStringLiteral("2.4.0"),
            .build = QStringLiteral("812"),
            .os = QStringLiteral("debian 12"),
            .device = QStringLiteral("Laptop 14")};
}

// Scans the bytes instead of parsing them, because a QJsonObject sorts its keys and would lose the
// order under test. For {"v":1,"in":{"a":2}} the result is v and in, since a starts at depth 2.
// The text has to be compact: a space between a key's closing quote and its colon would drop that
// key.
QStringList topLevelKeys(const QByteArray &json)
{
    // Keys of the outer object only: depth 1 when the key starts.
    QStringList keys;
    int depth = 0;
    // Brackets inside a string are plain text, so they must not move the depth.
    bool inString = false;
    qsizetype keyStart = -1;
    for (qsizetype i = 0; i < json.size(); ++i) {
        const char c = json.at(i);
        if (inString) {
            // Skipping the byte after a backslash keeps an escaped quote from ending the string
            // early. A key with escapes would come back undecoded.
            if (c == '\\')
                ++i;
            else if (c == '"') {
                inString = false;
                // The colon tells a key from a string value: in "sdk":"x" only the first string
                // has one behind it. The size check comes first so that a string ending the text
                // is not read past its end.
                if (keyStart >= 0 && depth == 1 && i + 1 < json.size() && json.at(i + 1) == ':')
                    keys.append(QString::fromUtf8(json.mid(keyStart, i - keyStart)));
                keyStart = -1;
            }
        } else if (c == '"') {
            inString = true;
            keyStart = i + 1;
        } else if (c == '{' || c == '[') {
            ++depth;
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return keys;
}

} // namespace

// Qt Test runs these slots in declaration order. Before a test it calls the slot of the same name
// ending in `_data`, then runs the test once per row, so each QFETCH has to match its column in
// name and type.
class TestCallQuality : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void emptyReportHasOnlyVersionAndComplete();
    void fileFormKeepsTableOrderWithInLast();
    void readingBack_data();
    void readingBack();
    void finishAddsEnvironmentAndReplacesEarlierValues();
    void finishWithUnjoinedContext();
    void finishRoundsOpenMuteSpan_data();
    void finishRoundsOpenMuteSpan();
    void timingMilliseconds_data();
    void timingMilliseconds();
    void finishNeverWritesReservedRouteKeys();
    void deviceModelFromBytes_data();
    void deviceModelFromBytes();
    void environmentReadsBundle();
};

void TestCallQuality::emptyReportHasOnlyVersionAndComplete()
{
    // The two encoders differ only in key order here: the ordered one puts `v` first, the other
    // sorts by name. Both show that a default report counts as complete and that unset members
    // leave no key.
    QCOMPARE(json::encodeOrderedBytes(CallQuality{}), QByteArray(R"({"v":1,"complete":true})"));
    QCOMPARE(json::encodeBytes(CallQuality{}), QByteArray(R"({"complete":true,"v":1})"));
}

void TestCallQuality::fileFormKeepsTableOrderWithInLast()
{
    CallQuality report =
        audioReport().finish(environment(), QStringLiteral("wifi"), std::nullopt, joinedContext(), 130);
    const QByteArray text = json::encodeOrderedBytes(report);
    // `in` comes last although `out` stands in the middle. Route and interruption counts are
    // missing because this context does not track them.
    const QStringList expected{u"v"_qs,
                               u"complete"_qs,
                               u"sdk"_qs,
                               u"app"_qs,
                               u"os"_qs,
                               u"network"_qs,
                               u"seconds"_qs,
                               u"reconnects"_qs,
                               u"quality_seconds"_qs,
                               u"transport"_qs,
                               u"out"_qs,
                               u"worst"_qs,
                               u"device"_qs,
                               u"build"_qs,
                               u"network_start"_qs,
                               u"network_changes"_qs,
                               u"network_drops"_qs,
                               u"timing"_qs,
                               u"low_power"_qs,
                               u"thermal_max"_qs,
                               u"in"_qs};
    QCOMPARE(topLevelKeys(text), expected);
    // The report had no muted or unavailable time of its own; both zeros show that a joined
    // context fills them in even when nothing happened.
    QVERIFY2(
        text.contains(
            R"("seconds":{"joined":61.5,"sampled":54,"held":0,"reconnecting":0,"reconnecting_max":0,"muted":0,"network_unavailable":0})"),
        text.constData());
    // An unset member has its key left out, not written as null, at the nested levels too.
    QVERIFY(!text.contains("null"));
    QCOMPARE(json::decodeBytes<CallQuality>(text), report);
    // The delivery form carries the same members.
    QCOMPARE(json::decode<CallQuality>(json::parse(text)), report);
}

void TestCallQuality::readingBack_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("readable");
    QTest::newRow("minimal") << QByteArray(R"({"v":1,"complete":true})") << true;
    // Unknown keys are skipped at the top and inside `in`, which also shows that an `in` without
    // its usual members still reads.
    QTest::newRow("unknown keys") << QByteArray(R"({"complete":true,"extra":{"a":1},"v":1,"in":{"new":2}})") << true;
    QTest::newRow("no v") << QByteArray(R"({"complete":true})") << false;
    QTest::newRow("no complete") << QByteArray(R"({"v":1})") << false;
    QTest::newRow("null complete") << QByteArray(R"({"v":1,"complete":null})") << false;
    // A count has to be whole: 1.5 fails the decoding and is not cut down to 1.
    QTest::newRow("fractional count") << QByteArray(R"({"v":1,"complete":true,"reconnects":1.5})") << false;
}

void TestCallQuality::readingBack()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, readable);
    if (readable)
        QCOMPARE(json::decodeBytes<CallQuality>(json).v, 1);
    else
        QVERIFY_THROWS_EXCEPTION(DecodeError, json::decodeBytes<CallQuality>(json));
}

void TestCallQuality::finishAddsEnvironmentAndReplacesEarlierValues()
{
    CallQuality report = audioReport();
    report.app = QStringLiteral("old");
    report.network = QStringLiteral("cellular");
    // Kept for the comparison below, which shows that `finish` leaves its own report alone and
    // returns a changed copy.
    const CallQuality original = report;

    const CallQuality finished = report.finish(QualityEnvironment{}, std::nullopt, std::nullopt, std::nullopt, 5);
    QCOMPARE(report, original);
    // The environment replaces and does not merge: an empty one clears the earlier "old", and a
    // missing network clears "cellular".
    QCOMPARE(finished.app, std::nullopt);
    QCOMPARE(finished.network, std::nullopt);
    QCOMPARE(finished.timing, std::nullopt); // no context: nothing of it is applied

    const CallQuality withEnvironment =
        report.finish(environment(), QStringLiteral("ethernet"), std::nullopt, std::nullopt, 5);
    QCOMPARE(withEnvironment.app, u"2.4.0"_qs);
    QCOMPARE(withEnvironment.build, u"812"_qs);
    QCOMPARE(withEnvironment.os, u"debian 12"_qs);
    QCOMPARE(withEnvironment.device, u"Laptop 14"_qs);
    QCOMPARE(withEnvironment.network, u"ethernet"_qs);
    // The environment has no value for `sdk`, so the report's own stays.
    QCOMPARE(withEnvironment.sdk, u"rooms/1.0"_qs);
}

void TestCallQuality::finishWithUnjoinedContext()
{
    // This context has an action but no join. Muted time and a drop are set on purpose, to show
    // that figures which belong to the joined part of a call are held back.
    CallContext context(false, false);
    context.action = 10;
    context.claimRetries = 2;
    context.disconnect = QStringLiteral("room_deleted");
    context.lowPower = true;
    context.thermal = QStringLiteral("fair");
    context.network.start = QStringLiteral("wifi");
    context.muted = 4;
    context.drops = 1;

    const CallQuality report = CallQuality{}.finish(environment(), std::nullopt, std::nullopt, context, 20);
    QVERIFY(report.seconds);
    // Present but all defaults: the 4 s of muting set above does not appear.
    QCOMPARE(*report.seconds, CallQuality::Seconds{});
    // Absent, not zero, although one drop was set. Without a join there was no period to count in.
    QCOMPARE(report.network_changes, std::nullopt);
    QCOMPARE(report.network_drops, std::nullopt);
    QCOMPARE(report.route_changes, std::nullopt);
    QCOMPARE(report.audio_interruptions, std::nullopt);
    QCOMPARE(report.network_start, u"wifi"_qs);
    QCOMPARE(report.claim_retries, 2);
    QCOMPARE(report.disconnect, u"room_deleted"_qs);
    QCOMPARE(report.low_power, true);
    QCOMPARE(report.thermal_max, u"fair"_qs);
    QCOMPARE(report.timing, CallQuality::Timing{});
    // Timings need a mark to measure to. With only the action set, the object is written but stays
    // empty.
    QVERIFY(json::encodeOrderedBytes(report).contains(R"("timing":{})"));
}

void TestCallQuality::finishRoundsOpenMuteSpan_data()
{
    QTest::addColumn<double>("openFor");
    QTest::addColumn<double>("muted");
    QTest::addColumn<double>("unavailable");
    // The 2 s closed span plus 10.24 s open gives 12.24, which rounds to 12.2. The network gap
    // runs from 290 to 310.24, so 20.24 becomes 20.2.
    QTest::newRow("12.24 s") << 10.24 << 12.2 << 20.2;
    // 12.25 and 20.25 are exact in binary, so these are true ties, and they round up to 12.3 and
    // 20.3. Rounding ties to even would give 12.2 and 20.2.
    QTest::newRow("12.25 s") << 10.25 << 12.3 << 20.3;
}

void TestCallQuality::finishRoundsOpenMuteSpan()
{
    QFETCH(double, openFor);
    QFETCH(double, muted);
    QFETCH(double, unavailable);
    CallContext context = joinedContext();
    context.muteChanged(true, 200);
    context.muteChanged(false, 202); // 2 s closed
    context.muteChanged(true, 300);
    context.networkChanged(std::nullopt, 290); // open gap from 290
    // Both spans are still open, so the end time given here closes them for the totals.
    const CallQuality report = CallQuality{}.finish(environment(), std::nullopt, std::nullopt, context, 300 + openFor);
    QCOMPARE(report.seconds->muted, muted);
    QCOMPARE(report.seconds->network_unavailable, unavailable);
    // Losing the network counts as a drop and not as a change.
    QCOMPARE(report.network_drops, 1);
    QCOMPARE(report.network_changes, 0);
}

void TestCallQuality::timingMilliseconds_data()
{
    QTest::addColumn<double>("claimedAfter");
    QTest::addColumn<qint64>("claimedMs");
    // One sixteenth of a second is exactly 62.5 ms, and the tie goes to 63. The negative row goes
    // to -63, so ties round away from zero and a mark before the action keeps its sign.
    QTest::newRow("0.0625 s") << 0.0625 << qint64(63);
    QTest::newRow("before the action") << -0.0625 << qint64(-63);
    QTest::newRow("1.5 s") << 1.5 << qint64(1500);
}

void TestCallQuality::timingMilliseconds()
{
    QFETCH(double, claimedAfter);
    QFETCH(qint64, claimedMs);
    CallContext context(false, false);
    context.action = 50;
    context.marks.insert(CallContext::Mark::claimed, 50 + claimedAfter);
    context.marks.insert(CallContext::Mark::audioActive, 51); // nothing records it, but it would count
    context.push = 49; // push without ring: no ring_ms
    // `timing` is a copy. A reference would dangle, since the report it comes from is a temporary
    // that ends with this statement.
    const CallQuality::Timing timing = *CallQuality{}.finish(environment(), {}, {}, context, 60).timing;
    QCOMPARE(timing.claimed_ms, claimedMs);
    // The mark at 51 less the action at 50 gives 1000 ms.
    QCOMPARE(timing.audio_active_ms, 1000);
    QCOMPARE(timing.ring_ms, std::nullopt);
    QCOMPARE(timing.joined_ms, std::nullopt);
    QCOMPARE(timing.ringing_ms, std::nullopt);
}

void TestCallQuality::finishNeverWritesReservedRouteKeys()
{
    CallContext context = joinedContext();
    context.route.count = 3; // only a context that tracks routes reports them
    context.interruptions = 2;
    const QByteArray text = json::encodeOrderedBytes(CallQuality{}.finish(environment(), {}, {}, context, 200));
    // Searching for the bare word covers each key that contains it, and the counts of 3 and 2 set
    // above must leave no trace.
    QVERIFY(!text.contains("route"));
    QVERIFY(!text.contains("audio_interruptions"));

    // The same context with both flags on now reports its counts, so the flags decide and not the
    // values.
    context.tracksRoute = true;
    context.tracksInterruptions = true;
    const CallQuality tracked = CallQuality{}.finish(environment(), {}, {}, context, 200);
    QCOMPARE(tracked.route_changes, 3);
    QCOMPARE(tracked.audio_interruptions, 2);
}

void TestCallQuality::deviceModelFromBytes_data()
{
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<std::optional<QString>>("model");
    QTest::newRow("kernel line") << QByteArray("Laptop 14 Gen 2\n") << std::optional(u"Laptop 14 Gen 2"_qs);
    // The explicit length of 15 carries the zero byte and the text after it into the array;
    // without it the constructor would stop at the zero. The model ends there too.
    QTest::newRow("zero byte") << QByteArray("Mini1,1\0garbage", 15) << std::optional(u"Mini1,1"_qs);
    QTest::newRow("empty") << QByteArray() << std::optional<QString>();
    QTest::newRow("only a line break") << QByteArray("\n") << std::optional<QString>();
    // Longer names are cut to 64 characters.
    QTest::newRow("80 characters") << QByteArray(80, 'x') << std::optional(QString(64, u'x'));
    // The bad byte turns into the replacement character, and the rest of the name is kept.
    QTest::newRow("invalid UTF-8") << QByteArray("A\xff") << std::optional(u"A\uFFFD"_qs);
}

void TestCallQuality::deviceModelFromBytes()
{
    QFETCH(QByteArray, raw);
    QFETCH(std::optional<QString>, model);
    QCOMPARE(QualityEnvironment::modelFromBytes(raw), model);
}

void TestCallQuality::environmentReadsBundle()
{
    const BundleInfo bundle(QJsonObject{{u"CFBundleShortVersionString"_qs, u"3.1"_qs}, {u"CFBundleVersion"_qs, 77}});
    const QualityEnvironment environment = QualityEnvironment::fromBundle(bundle);
    QCOMPARE(environment.app, u"3.1"_qs);
    QCOMPARE(environment.build, std::nullopt); // not text
    QVERIFY(environment.os && !environment.os->isEmpty());
    // The model depends on the machine running the test, so it is compared with a second reading
    // and not with fixed text.
    QCOMPARE(environment.device, QualityEnvironment::deviceModel());
}

OSTRANE_TEST_MAIN(TestCallQuality)
#include "tst_CallQuality.moc"
