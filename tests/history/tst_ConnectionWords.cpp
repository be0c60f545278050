/*
 * Checks the sentences that describe connection quality, from single number formats up to the
 * wording of a whole call. Small builders make a leg with few fields set, and a row then changes
 * the fields that its sentence depends on. The lower tests call CallWords directly with one leg;
 * the upper ones put legs into a call record and go through CallSummary, which also picks names
 * and the worst leg per device. Expected texts are compared in full, so separators, rounding and
 * word order are part of what is pinned down.
 */
#include "history/words/CallSummary.h"
#include "history/words/ConnectionWords.h"

#include "CallFixtures.h"
#include "support/TestRegistry.h"

#include <QTest>

using namespace ostrane;
using namespace ostrane::test;

namespace {

// Measurements stay at their defaults, so a sentence part that appears in a test comes from a
// field the test set itself. Legs share the id "l-1" unless one is given; tests that tell legs
// apart must pass their own.
CallLegQuality leg(const QString &extension, const QString &grade, const QString &id = u"l-1"_qs)
{
    return CallLegQuality{.leg_uuid = id, .extension = extension, .endpoint_kind = u"app"_qs, .grade = grade};
}

// Starts from a good leg on extension 201 and lets the callback alter that local copy, so rows
// cannot affect each other.
template<typename Change>
CallLegQuality legWith(Change change)
{
    CallLegQuality quality = leg(u"201"_qs, u"good"_qs);
    change(quality);
    return quality;
}

// The legacy flag must be false for connection wording to appear. Passing std::nullopt leaves it
// unset, and devices() shows that such a record counts as legacy.
CallSummary withLegs(const QList<CallLegQuality> &legs, std::optional<bool> legacy = false)
{
    CallRecord call = makeCall(u"inbound"_qs, 250);
    call.legacy = legacy;
    call.quality = legs;
    return businessSummary(call);
}

} // namespace

/// The sentences of each leg's connection quality.
class TestConnectionWords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void numberWords_data();
    void numberWords();
    void coverage_data();
    void coverage();
    void contextMarks_data();
    void contextMarks();
    void wholeLeg();
    void devices();
};

// The formatters run while the table is being built, so the test slot itself merely compares two
// strings.
void TestConnectionWords::numberWords_data()
{
    QTest::addColumn<QString>("words");
    QTest::addColumn<QString>("expected");
    // 75.5 seconds round up to 76, which is 1:16. There is no hour part: 4503 seconds are 75
    // minutes and 3 seconds, hence 75:03.
    QTest::newRow("clock rounds half away") << CallWords::clock(75.5) << u"1:16"_qs;
    QTest::newRow("clock keeps minutes past the hour") << CallWords::clock(4503) << u"75:03"_qs;
    QTest::newRow("seconds below a minute") << CallWords::clockOrSeconds(45) << u"45 s"_qs;
    QTest::newRow("a minute on") << CallWords::clockOrSeconds(60) << u"1:00"_qs;
    QTest::newRow("percent with a fraction") << CallWords::percentText(2.5) << u"2.5%"_qs;
    QTest::newRow("whole percent") << CallWords::percentText(3.0) << u"3%"_qs;
    // Whether to show a decimal is decided before rounding: 2.04 is not whole, so it prints as
    // 2.0%, while an exact 3.0 prints as 3%.
    QTest::newRow("almost whole percent") << CallWords::percentText(2.04) << u"2.0%"_qs;
    QTest::newRow("grouped") << CallWords::groupedCount(1234567) << u"1,234,567"_qs;
    QTest::newRow("once") << CallWords::timesText(1) << u"once"_qs;
    QTest::newRow("twice") << CallWords::timesText(2) << u"twice"_qs;
    QTest::newRow("times") << CallWords::timesText(3) << u"3 times"_qs;
    QTest::newRow("unlisted network") << CallWords::networkWord(u"satellite"_qs) << u"satellite"_qs;
    // The pair holds packets, then flaws. The star reads the optional directly, which is valid
    // only because a packet count is given; without one there is no sentence, as the last row
    // shows with value_or.
    QTest::newRow("received with a flaw")
        << *CallWords::receivedText({1234, 1})
        << u"What they sent reached our phone system with 1 flaw in 1,234 packets."_qs;
    QTest::newRow("received complete") << *CallWords::receivedText(
        {1234, 0}) << u"What they sent reached our phone system complete: 1,234 packets, no flaws."_qs;
    QTest::newRow("no packets, no sentence")
        << CallWords::receivedText({std::nullopt, 3}).value_or(u"none"_qs) << u"none"_qs;
}

void TestConnectionWords::numberWords()
{
    QFETCH(QString, words);
    QFETCH(QString, expected);
    QCOMPARE(words, expected);
}

// The parts are time on the call, time measured, time per grade and reconnects. The rows leave
// fields unset to show which parts then vanish.
void TestConnectionWords::coverage_data()
{
    QTest::addColumn<CallLegQuality>("quality");
    QTest::addColumn<QString>("coverage");
    QTest::newRow("nothing measured") << leg(u"201"_qs, u"good"_qs) << u"On the call 0:00"_qs;
    // With 245 of 250 seconds sampled the gap of 5 goes unmentioned; in the next row a gap of 20
    // adds "3:50 measured".
    QTest::newRow("almost all measured") << legWith([](CallLegQuality &q) {
        q.seconds = 250;
        q.sampled = 245;
    }) << u"On the call 4:10"_qs;
    QTest::newRow("part measured, per grade, reconnects") << legWith([](CallLegQuality &q) {
        q.seconds = 250;
        q.sampled = 230;
        // 182 seconds become 3:02 and 68 become 1:08. The grade with 0 seconds is left out of the
        // list.
        q.excellent = 182;
        q.good = 0;
        q.poor = 68;
        q.reconnects = 3;
        q.reconnecting_max = 75.6;
    }) << u"On the call 4:10, 3:50 measured · excellent 3:02, poor 1:08 · 3 reconnects, the longest 1:16"_qs;
    QTest::newRow("one grade the whole time, a short reconnect") << legWith([](CallLegQuality &q) {
        q.seconds = 60;
        q.sampled = 60;
        q.excellent = 0;
        q.good = 60;
        q.reconnects = 1;
        // 0.4 seconds round to 0, so the spell is dropped and just the count remains. In the next
        // row 12.5 rounds up to 13 s.
        q.reconnecting_max = 0.4;
    }) << u"On the call 1:00 · good the whole time · 1 reconnect"_qs;
    QTest::newRow("one reconnect with a spell") << legWith([](CallLegQuality &q) {
        q.reconnects = 1;
        q.reconnecting_max = 12.5;
        // A single grade with time reads "the whole time" instead of a duration, even though the
        // time on the call is unset and shows as 0:00.
        q.lost = 13;
    }) << u"On the call 0:00 · lost the whole time · 1 reconnect, 13 s"_qs;
}

void TestConnectionWords::coverage()
{
    QFETCH(CallLegQuality, quality);
    QFETCH(QString, coverage);
    QCOMPARE(CallWords::makeConnection(quality, u"Ana"_qs, false, 1).coverage, coverage);
}

// Marks that apply are joined with a middle dot; when none does, the result has no value instead
// of an empty string.
void TestConnectionWords::contextMarks_data()
{
    QTest::addColumn<CallLegQuality>("quality");
    QTest::addColumn<std::optional<QString>>("marks");
    QTest::newRow("none") << leg(u"201"_qs, u"good"_qs) << std::optional<QString>();
    QTest::newRow("switched from Wi-Fi to cellular") << legWith([](CallLegQuality &q) {
        q.network_changes = 1;
        q.network_start = u"wifi"_qs;
        q.network = u"cellular"_qs;
    }) << std::optional(u"Switched from Wi-Fi to cellular"_qs);
    // Naming both ends would read "from Wi-Fi to Wi-Fi", so equal ends fall back to the plain
    // count.
    QTest::newRow("switched back to the same network") << legWith([](CallLegQuality &q) {
        q.network_changes = 1;
        q.network_start = u"wifi"_qs;
        q.network = u"wifi"_qs;
    }) << std::optional(u"Switched networks once"_qs);
    QTest::newRow("lost the network twice") << legWith([](CallLegQuality &q) {
        q.network_drops = 2;
        q.network_unavailable = 90;
    }) << std::optional(u"Lost the network twice, 1:30 in all"_qs);
    // An outage of 0.4 seconds rounds to nothing, so the count is given. One drop of 8 seconds
    // gives the length instead, and two drops give both, with 90 seconds shown as 1:30.
    QTest::newRow("lost the network once, briefly") << legWith([](CallLegQuality &q) {
        q.network_drops = 1;
        q.network_unavailable = 0.4;
    }) << std::optional(u"Lost the network once"_qs);
    QTest::newRow("lost the network once for a while") << legWith([](CallLegQuality &q) {
        q.network_drops = 1;
        q.network_unavailable = 8;
    }) << std::optional(u"Lost the network for 8 s"_qs);
    QTest::newRow("route moved once") << legWith([](CallLegQuality &q) {
        q.route_changes = 1;
        q.route_start = u"earpiece"_qs;
        q.route = u"bluetooth"_qs;
    }) << std::optional(u"Earpiece, then Bluetooth"_qs);
    // A single move names both routes, but several moves give the count and the final route, so
    // route_start is not needed here.
    QTest::newRow("route moved often") << legWith([](CallLegQuality &q) {
        q.route_changes = 4;
        q.route = u"wired"_qs;
    }) << std::optional(u"Audio moved 4 times, ending on wired headset"_qs);
    // The platform chooses the wording for the same flag: Low Power Mode on an iPhone, Battery
    // Saver on Android.
    QTest::newRow("low power on a phone") << legWith([](CallLegQuality &q) {
        q.low_power = true;
        q.platform = u"iphone"_qs;
    }) << std::optional(u"Low Power Mode on"_qs);
    // Pins the order of the marks: muting, interruptions, power, heat, drop. The drop reason
    // "ice_failed" is shown with its underscore turned into a space, and 75 muted seconds read
    // 1:15.
    QTest::newRow("everything, in order")
        << legWith([](CallLegQuality &q) {
               q.muted = 75;
               q.audio_interruptions = 2;
               q.low_power = true;
               q.platform = u"android"_qs;
               q.thermal_max = u"critical"_qs;
               q.disconnect = u"ice_failed"_qs;
           })
        << std::optional(u"Muted for 1:15 · Audio interrupted twice · Battery Saver on · Overheating · "
                         "Call dropped: ice failed"_qs);
    // The reason "unknown" is left out rather than quoted, leaving the bare fact of the drop.
    QTest::newRow("unknown drop reason, serious heat") << legWith([](CallLegQuality &q) {
        q.thermal_max = u"serious"_qs;
        q.disconnect = u"unknown"_qs;
    }) << std::optional(u"Running hot · Call dropped"_qs);
}

void TestConnectionWords::contextMarks()
{
    QFETCH(CallLegQuality, quality);
    QFETCH(std::optional<QString>, marks);
    QCOMPARE(CallWords::contextMarks(quality), marks);
}

// Follows two legs through the whole path from record to wording, then tries sparse legs on
// makeConnection() directly.
void TestConnectionWords::wholeLeg()
{
    CallLegQuality quality = leg(u"201"_qs, u"poor"_qs, u"leg-a"_qs);
    quality.platform = u"iphone"_qs;
    quality.network = u"cellular"_qs;
    quality.route = u"bluetooth"_qs;
    quality.seconds = 250;
    quality.heard_loss_pct = 2.5;
    quality.heard_jitter_ms = 30;
    quality.sent_loss_pct = 1;
    quality.rtt_ms = 120;
    // A maximum equal to the average adds nothing, so "up to" is missing from the numbers; the leg
    // at the end, with 120 and 300, does show it.
    quality.rtt_max_ms = 120;
    // The worst stretch carries its own network, so its sentence and the dip say Wi-Fi although
    // the leg is listed on cellular. Its start of 100 seconds reads 1:40 and the span of 11.5
    // rounds to 12 s.
    quality.worst =
        CallLegQuality::Worst{.at = 100, .span_s = 11.5, .filled_pct = 4, .loss_pct = 8, .network = u"wifi"_qs};
    quality.switch_ = CallLegQuality::Switch{1234, 0};

    CallRecord call = newStyle(makeCall(u"inbound"_qs, 250));
    call.quality = QList<CallLegQuality>{quality, leg(u"202"_qs, u"excellent"_qs, u"leg-b"_qs)};
    call.events = QList<CallRecord::Event>{{30, u"dip"_qs, QString(), u"leg-a"_qs}};
    const QList<CallWords::Connection> connections = businessSummary(call).connections();
    QCOMPARE(connections.size(), 2);
    // Designated initializers must follow the order in which Connection declares its members. The
    // device key joins extension and endpoint kind, and "0:00 measured" appears because seconds is
    // set but sampled is not.
    const CallWords::Connection expected{
        .legUUID = u"leg-a"_qs,
        .device = u"201|app"_qs,
        .grade = u"poor"_qs,
        .brief = u"Poor connection for Ana"_qs,
        .line = u"Poor on Ana's iPhone app on cellular"_qs,
        .title = u"Ana · iPhone app · cellular · Bluetooth"_qs,
        .coverage = u"On the call 4:10, 0:00 measured"_qs,
        .numbers = u"Heard: 2.5% loss, 30 ms jitter · Sent: 1% loss · Round trip 120 ms"_qs,
        .worst = u"Worst 12 s at 1:40: 4% of what they heard was filled in, 8% lost on Wi-Fi"_qs,
        .received = u"What they sent reached our phone system complete: 1,234 packets, no flaws."_qs,
        .dip = u"Ana's connection dipped for 12 s on Wi-Fi"_qs,
        .context = std::nullopt};
    QCOMPARE(connections.at(0), expected);
    QCOMPARE(connections.at(1).brief, u"Excellent connection for Bo"_qs);
    // The second leg has no worst stretch, and so no dip sentence. Without a platform its title
    // falls back to the endpoint kind.
    QCOMPARE(connections.at(1).dip, std::nullopt);
    QCOMPARE(connections.at(1).title, u"Bo · app"_qs);

    // No span: "a few seconds"; no details: the sentence ends after the colon.
    CallLegQuality vague = leg(u"201"_qs, u"good"_qs);
    // A loss of 0 is treated as no detail, which leaves the sentence bare after its colon.
    vague.worst = CallLegQuality::Worst{.at = 5, .loss_pct = 0};
    const CallWords::Connection worded = CallWords::makeConnection(vague, u"Ana"_qs, true, 1);
    QCOMPARE(worded.worst, u"Worst a few seconds at 0:05: "_qs);
    QCOMPARE(worded.dip, u"Ana's connection dipped for a few seconds"_qs);
    // The true passed above removes the name from the brief text, but the dip sentence still says
    // whose connection it was.
    QCOMPARE(worded.brief, u"Good connection"_qs);
    CallLegQuality rtt = leg(u"201"_qs, u"good"_qs);
    rtt.rtt_ms = 120;
    rtt.rtt_max_ms = 300;
    QCOMPARE(CallWords::makeConnection(rtt, u"Ana"_qs, false, 1).numbers, u"Round trip 120 ms, up to 300 ms"_qs);
}

void TestConnectionWords::devices()
{
    // A legacy record has no connection wording at all.
    const CallSummary legacy = withLegs({leg(u"201"_qs, u"poor"_qs)}, std::nullopt);
    QVERIFY(legacy.connections().isEmpty());
    QCOMPARE(legacy.poorConnections(), std::nullopt);

    // With a lone leg the name is left out; a second leg brings it back, even when that other leg
    // is good.
    QCOMPARE(withLegs({leg(u"201"_qs, u"poor"_qs)}).poorConnections(), u"Poor connection"_qs);
    QCOMPARE(withLegs({leg(u"201"_qs, u"poor"_qs), leg(u"202"_qs, u"good"_qs)}).poorConnections(),
             u"Poor connection for Ana"_qs);
    // A grade without its own wording is put into the sentence unchanged, hence the small letter.
    QCOMPARE(withLegs({leg(u"201"_qs, u"fair"_qs)}).connections().at(0).brief, u"fair connection"_qs);

    // Each device keeps its worst leg, in its first leg's place; a tie keeps the first.
    const auto grades = [](const QList<CallWords::Connection> &connections) {
        QList<QString> out;
        for (const CallWords::Connection &c : connections)
            out.append(c.legUUID + u':' + c.grade);
        return out;
    };
    // Leg c replaces a because poor is worse than good on the same device, yet it takes a's place
    // ahead of b. Sorting by arrival would put b first.
    const CallSummary worse = withLegs({leg(u"201"_qs, u"good"_qs, u"a"_qs), leg(u"202"_qs, u"excellent"_qs, u"b"_qs),
                                        leg(u"201"_qs, u"poor"_qs, u"c"_qs)});
    QCOMPARE(grades(worse.worstPerDevice()), (QList<QString>{u"c:poor"_qs, u"b:excellent"_qs}));
    QCOMPARE(worse.poorConnections(), u"Poor connection for Ana"_qs);
    const CallSummary better = withLegs({leg(u"201"_qs, u"poor"_qs, u"a"_qs), leg(u"201"_qs, u"good"_qs, u"b"_qs)});
    QCOMPARE(grades(better.worstPerDevice()), (QList<QString>{u"a:poor"_qs}));
    // "fair" does not rank below "good", so it cannot displace the earlier leg.
    const CallSummary fair = withLegs({leg(u"201"_qs, u"good"_qs, u"a"_qs), leg(u"201"_qs, u"fair"_qs, u"b"_qs)});
    QCOMPARE(grades(fair.worstPerDevice()), (QList<QString>{u"a:good"_qs}));
    // The same extension on another kind of endpoint is another device.
    CallLegQuality browser = leg(u"201"_qs, u"poor"_qs, u"d"_qs);
    // The device key now differs in its second half, so both poor legs survive the choice per
    // device. The sentence is repeated for the same person, as the name alone does not merge them.
    browser.endpoint_kind = u"browser"_qs;
    QCOMPARE(withLegs({leg(u"201"_qs, u"poor"_qs), browser}).poorConnections(),
             u"Poor connection for Ana · Poor connection for Ana"_qs);
}

OSTRANE_TEST_MAIN(TestConnectionWords)
#include "tst_ConnectionWords.moc"
