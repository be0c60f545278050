/*
 * Decodes call records from JSON texts and checks the fields, the errors and the answers derived
 * from them. Most tests start from the bare or the full document and alter one piece of text, so a
 * failure points at that piece. The altered text goes through the decoder, and the result is
 * compared field by field, by the path of the failing key, or through isNewStyle, isMissed and
 * faxOutcome. The last tests look at memory instead: equal texts of two records can share storage
 * through a pool, and changing a copy leaves its source alone. The documents are constants, and
 * the helpers edit copies of them.
 */
#include "history/records/CallRecord.h"
#include "support/DecodeFailure.h"
#include "support/TestRegistry.h"

#include <QTest>

using namespace ostrane;
namespace test = ostrane::test;

namespace {

// Only the required keys.
const QByteArray kBare = R"({
    "id": "call-1", "start_time": "2026-12-15T15:45:00Z", "direction": "inbound",
    "from": {"number": "+14805550123", "name": ""}, "to": {"number": "204", "voicemail_box": false},
    "dialed_number": "+14805550100", "talk_seconds": 0, "answered": false, "voicemail_seconds": 0,
    "has_recording": false
})";

// The leg stands alone for the tests that decode one leg and is also placed inside the full
// record. It gives seconds as a whole number, fills worst and switch only in part, and carries a
// key named extra that the decoder has to pass over.
const QByteArray kLeg = R"({"leg_uuid": "leg-1", "extension": "204", "endpoint_kind": "app", "start_at": 3,
    "grade": "good", "reconnects": 1, "seconds": 62, "rtt_ms": 35, "worst": {"at": 14, "network": "wifi"},
    "switch": {"flaws": 2}, "low_power": false, "thermal_max": "serious", "extra": [1]})";

// Every key, with one quality leg and keys the record does not name.
const QByteArray kFull = R"({
    "id": "call-2", "start_time": "2026-12-15T15:45:00.250Z", "direction": "outbound",
    "from": {"number": "204", "name": "Ann Lee"},
    "to": {"number": "+14805550123", "voicemail_box": true, "name": "Acme"},
    "dialed_number": "4805550123", "talk_seconds": 125, "answered": true, "voicemail_seconds": 12,
    "has_recording": true, "outbound_caller_id": "+14805550100",
    "transcript": {"state": "ready", "analysis_state": "ready", "title": "Billing", "category": "support",
                   "customer_sentiment": "positive", "follow_up": "none"},
    "voicemail_message_id": "vm-1", "voicemail_box_id": "box-1", "voicemail_transcript": "Hi",
    "recordings": [{"seconds": 120, "role": "call"}], "voicemail_drop": {"name": "Promo", "result": "played"},
    "legacy": false, "outcome": "fax_sent", "missed": false, "missed_reason": "busy", "complete": true,
    "handled_by": ["204"], "rang": ["204", "205"], "voicemail_box": "300",
    "events": [{"at": 0, "kind": "rang", "ref": "204", "detail": "ring"}],
    "quality": [LEG], "fax": {"id": "fax-1", "box_id": "fb-1", "pages": 3},
    "callback": {"role": "attempt", "request_id": "cb-1", "result": "answered"},
    "unknown_key": {"nested": true}
})";

// The full document is not valid JSON until its LEG mark is replaced, so tests take it from here
// and not from the constant. The mark is in capitals and so does not match the key named legacy.
// Replacing works in place, which is why a copy is made first.
QByteArray full()
{
    return QByteArray(kFull).replace("LEG", kLeg);
}

// The text to replace must match the document exactly, blanks included. Its opening quote matters
// as well: "at": 0 with the quote finds the event's time but not the end of a key such as
// start_at.
QByteArray fullWith(const QByteArray &from, const QByteArray &to)
{
    return test::replacedOnce(full(), from, to);
}

// The extra text is one or more complete members without a comma at the end. It must not be empty,
// as the comma put before it would then stand right before the closing brace and break the JSON.
QByteArray bareWith(const QByteArray &extra)
{
    return QByteArray(kBare).replace("\"has_recording\": false", "\"has_recording\": false, " + extra);
}

} // namespace

/// Call records and their quality legs decode strictly: no defaults, and one bad part fails
/// the whole record.
class TestCallRecord : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void decodesRequiredKeysOnly();
    void decodesEveryField();
    void decodesLegWithRequiredKeysOnly();
    void absentListIsNotEmpty();
    void refusesBrokenRecord_data();
    void refusesBrokenRecord();
    void comparesNestedRecords();
    void readsGenerations_data();
    void readsGenerations();
    void sharesRepeatedTextsAndReadsTheSame();
    void copiesChangeApart();
};

void TestCallRecord::decodesRequiredKeysOnly()
{
    const auto record = json::decodeBytes<CallRecord>(kBare);
    QCOMPARE(record.id, u"call-1"_qs);
    // The caller's name is a required key whose value may be empty. An empty text equals a null
    // QString, so the comparison holds for both.
    QCOMPARE(record.from.name, QString());
    // For the called side the name may be missing, unlike the caller's, so it is an optional
    // there.
    QVERIFY(!record.to.voicemail_box && !record.to.name);
    QVERIFY(!record.outbound_caller_id && !record.transcript && !record.voicemail_message_id && !record.voicemail_box_id
            && !record.voicemail_transcript && !record.recordings && !record.voicemail_drop && !record.legacy
            && !record.outcome && !record.missed && !record.missed_reason && !record.complete && !record.handled_by
            && !record.rang && !record.voicemail_box && !record.events && !record.quality && !record.fax
            && !record.callback);
}

void TestCallRecord::decodesEveryField()
{
    const auto record = json::decodeBytes<CallRecord>(full());
    // The start time is kept as the text that came in, with its fraction of a second, and is not
    // turned into a date.
    QCOMPARE(record.start_time, u"2026-12-15T15:45:00.250Z"_qs);
    QCOMPARE(record.to.name, u"Acme"_qs);
    QCOMPARE(record.talk_seconds, 125);
    QCOMPARE(record.transcript,
             (CallRecord::TranscriptFacts{u"ready"_qs, u"ready"_qs, u"Billing"_qs, u"support"_qs, u"positive"_qs,
                                          u"none"_qs}));
    QCOMPARE(record.recordings, QList{(CallRecord::Recording{120, u"call"_qs})});
    QCOMPARE(record.voicemail_drop, (CallRecord::VoicemailDrop{u"Promo"_qs, u"played"_qs}));
    QCOMPARE(record.rang, (QList{u"204"_qs, u"205"_qs}));
    QCOMPARE(record.events, QList{(CallRecord::Event{0, u"rang"_qs, u"204"_qs, u"ring"_qs})});
    QCOMPARE(record.fax, (CallRecord::FaxLink{u"fax-1"_qs, u"fb-1"_qs, 3}));
    QCOMPARE(record.callback, (CallRecord::Callback{u"attempt"_qs, u"cb-1"_qs, u"answered"_qs}));

    // The record outlives this reference, which points into its own list.
    const CallRecord::Quality &leg = record.quality->at(0);
    QCOMPARE(leg.seconds, 62.0); // a whole number serves a number field
    QCOMPARE(leg.rtt_ms, 35);
    // The empty braces are the measures that the leg leaves out. They must stay unset and not turn
    // into zeros.
    QCOMPARE(leg.worst, (CallRecord::Quality::Worst{14, {}, {}, {}, {}, u"wifi"_qs}));
    // The field has an underscore because switch is a C++ keyword, while the JSON key has none.
    QCOMPARE(leg.switch_, (CallRecord::Quality::Switch{std::nullopt, 2}));
    QCOMPARE(leg.low_power, false);
    QCOMPARE(leg.thermal_max, u"serious"_qs);
}

void TestCallRecord::decodesLegWithRequiredKeysOnly()
{
    const auto leg = json::decodeBytes<CallRecord::Quality>(
        R"({"leg_uuid": "l", "extension": "204", "endpoint_kind": "browser", "start_at": 0, "grade": "poor",
            "reconnects": 0, "worst": null, "switch": null})");
    // Only the texts are set here. The zeros for start and reconnects come from the defaults of a
    // new leg, and a null worst or switch must read like one that was never set.
    CallRecord::Quality expected;
    expected.leg_uuid = u"l"_qs;
    expected.extension = u"204"_qs;
    expected.endpoint_kind = u"browser"_qs;
    expected.grade = u"poor"_qs;
    QCOMPARE(leg, expected);
}

void TestCallRecord::absentListIsNotEmpty()
{
    const auto empty = json::decodeBytes<CallRecord>(bareWith(R"("quality": [], "events": null)"));
    // An empty list is a known answer and stays a list. A null or absent key leaves the optional
    // empty, so code that reads it can tell none from not reported.
    QCOMPARE(empty.quality, QList<CallRecord::Quality>());
    QVERIFY(!empty.events);
    QVERIFY(!json::decodeBytes<CallRecord>(kBare).quality);
}

// A row breaks one thing in a valid document and names the path at which decoding must stop. Keys
// are joined with dots, and list positions stand in brackets.
void TestCallRecord::refusesBrokenRecord_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QString>("path");
    QTest::newRow("no id") << test::replacedOnce(kBare, R"("id": "call-1",)", "") << "id";
    QTest::newRow("null answered") << test::replacedOnce(kBare, R"("answered": false)", R"("answered": null)")
                                   << "answered";
    QTest::newRow("talk seconds as text")
        << test::replacedOnce(kBare, R"("talk_seconds": 0)", R"("talk_seconds": "0")") << "talk_seconds";
    // The comma before the member is removed with it, otherwise the text would fail as malformed
    // JSON and not for the missing name.
    QTest::newRow("caller without name") << test::replacedOnce(kBare, R"(, "name": "")", "") << "from.name";
    // Being optional covers absence and null only. A value that is present must have the right
    // type, so the text "false" is refused.
    QTest::newRow("optional of the wrong type") << bareWith(R"("legacy": "false")") << "legacy";
    QTest::newRow("event time as digits") << fullWith(R"("at": 0)", R"("at": "0")") << "events[0].at";
    QTest::newRow("fax without box") << fullWith(R"("box_id": "fb-1", )", "") << "fax.box_id";
    // The quote before state keeps this from matching analysis_state, which has the same value.
    QTest::newRow("transcript without state") << fullWith(R"("state": "ready", )", "") << "transcript.state";
    // Only handled_by holds exactly this list, as rang has two entries, so one spot changes.
    QTest::newRow("bad handled number") << fullWith(R"(["204"])", "[204]") << "handled_by[0]";
    QTest::newRow("leg without reconnects") << fullWith(R"("reconnects": 1, )", "") << "quality[0].reconnects";
    // A whole number may serve a fractional field, as with the leg's seconds, but 35.5 is not
    // rounded to fit a whole one.
    QTest::newRow("fractional round trip") << fullWith(R"("rtt_ms": 35)", R"("rtt_ms": 35.5)") << "quality[0].rtt_ms";
    QTest::newRow("worst without at") << fullWith(R"({"at": 14, "network": "wifi"})", R"({"network": "wifi"})")
                                      << "quality[0].worst.at";
    // The switch part may be missing as a whole, but once it is there it needs its flaws.
    QTest::newRow("switch without flaws")
        << fullWith(R"({"flaws": 2})", R"({"packets": 40})") << "quality[0].switch.flaws";
    // Numbers are not read as truth values, so 0 is not false.
    QTest::newRow("low power as number") << fullWith(R"("low_power": false)", R"("low_power": 0)")
                                         << "quality[0].low_power";
}

void TestCallRecord::refusesBrokenRecord()
{
    QFETCH(QByteArray, document);
    QFETCH(QString, path);
    // An empty document would leave the list below ending in a comma. That list would then fail
    // for its form alone and prove nothing about the record.
    QVERIFY(!document.isEmpty());
    QCOMPARE(test::decodeFailurePath<CallRecord>(document), path);
    // One broken record fails the list that holds it.
    QVERIFY(test::decodeFailurePath<QList<CallRecord>>("[" + kBare + "," + document + "]"));
}

void TestCallRecord::comparesNestedRecords()
{
    const auto leg = json::decodeBytes<CallRecord::Quality>(kLeg);
    QCOMPARE(json::decodeBytes<CallRecord::Quality>(kLeg), leg);
    // The three legs differ from the first in one value or one missing key. Comparing must look at
    // the nested optionals too, since a leg with no round trip is not the same as one with 35.
    QVERIFY(json::decodeBytes<CallRecord::Quality>(test::replacedOnce(kLeg, R"("seconds": 62)", R"("seconds": 62.5)"))
            != leg);
    QVERIFY(json::decodeBytes<CallRecord::Quality>(test::replacedOnce(kLeg, R"("rtt_ms": 35, )", "")) != leg);
    // No page count and a count of 0 are different facts.
    QVERIFY((CallRecord::FaxLink{u"f"_qs, u"b"_qs, std::nullopt}) != (CallRecord::FaxLink{u"f"_qs, u"b"_qs, 0}));
}

// Only an explicit false for legacy makes a record new style; missing, null and true do not. New
// records take missed from its own key, with absence as no. Older ones work it out from an inbound
// call without talk.
void TestCallRecord::readsGenerations_data()
{
    QTest::addColumn<QByteArray>("extra");
    QTest::addColumn<bool>("newStyle");
    QTest::addColumn<bool>("missed");
    // The cells below spell out the optional type because Qt Test expects each value to have
    // exactly the type of its column.
    QTest::addColumn<std::optional<CallRecord::FaxOutcome>>("fax");

    // The bare record came in and nobody talked.
    QTest::newRow("legacy missing") << QByteArray() << false << true << std::optional<CallRecord::FaxOutcome>();
    QTest::newRow("legacy null") << QByteArray(R"("legacy": null)") << false << true
                                 << std::optional<CallRecord::FaxOutcome>();
    QTest::newRow("new style, missed missing")
        << QByteArray(R"("legacy": false)") << true << false << std::optional<CallRecord::FaxOutcome>();
    QTest::newRow("new style, missed") << QByteArray(R"("legacy": false, "missed": true)") << true << true
                                       << std::optional<CallRecord::FaxOutcome>();
    // The missed key says no, but on a legacy record it is not read, and the call still counts as
    // missed.
    QTest::newRow("legacy ignores missed")
        << QByteArray(R"("legacy": true, "missed": false)") << false << true << std::optional<CallRecord::FaxOutcome>();
    // The fax outcome is read on new records only, so here it gives nothing despite the text
    // fax_sent.
    QTest::newRow("fax on a legacy record") << QByteArray(R"("legacy": true, "outcome": "fax_sent")") << false << true
                                            << std::optional<CallRecord::FaxOutcome>();
    QTest::newRow("fax with pages") << QByteArray(
        R"("legacy": false, "outcome": "fax_received", "fax": {"id": "f", "box_id": "b", "pages": 2})")
                                    << true << false << std::optional(CallRecord::FaxOutcome{u"received"_qs, 2});
    QTest::newRow("fax with null pages") << QByteArray(
        R"("legacy": false, "outcome": "fax_failed", "fax": {"id": "f", "box_id": "b", "pages": null})")
                                         << true << false
                                         << std::optional(CallRecord::FaxOutcome{u"failed"_qs, std::nullopt});
    // The outcome alone makes it a fax. The link only adds the pages, so without it the count is
    // unset and not 0.
    QTest::newRow("fax without link") << QByteArray(R"("legacy": false, "outcome": "fax_sent")") << true << false
                                      << std::optional(CallRecord::FaxOutcome{u"sent"_qs, std::nullopt});
    // Starting with fax_ is not enough: sent, received and failed are accepted here, and fax_other
    // gives nothing.
    QTest::newRow("other outcome") << QByteArray(R"("legacy": false, "outcome": "fax_other")") << true << false
                                   << std::optional<CallRecord::FaxOutcome>();
}

void TestCallRecord::readsGenerations()
{
    QFETCH(QByteArray, extra);
    QFETCH(bool, newStyle);
    QFETCH(bool, missed);
    QFETCH(std::optional<CallRecord::FaxOutcome>, fax);
    // Rows without extra text use the bare document itself, since bareWith cannot take an empty
    // one.
    const auto record = json::decodeBytes<CallRecord>(extra.isEmpty() ? kBare : bareWith(extra));
    QCOMPARE(record.isNewStyle(), newStyle);
    QCOMPARE(record.isMissed(), missed);
    QCOMPARE(record.faxOutcome(), fax);
}

void TestCallRecord::sharesRepeatedTextsAndReadsTheSame()
{
    // The two documents are decoded separately so that their texts start in separate storage. Two
    // copies of one decoded record would share it already, and the checks below would pass without
    // the pool.
    const CallRecord first = json::decodeBytes<CallRecord>(full());
    const CallRecord second = json::decodeBytes<CallRecord>(fullWith(R"("id": "call-2")", R"("id": "call-3")"));
    CallRecord a = first;
    CallRecord b = second;
    TextPool pool;
    // Both records must go through the same pool. The first leaves its texts there, and the second
    // takes them over wherever they are equal.
    a.shareTexts(pool);
    b.shareTexts(pool);
    // Nothing reads differently, nor is sent differently.
    QCOMPARE(a, first);
    QCOMPARE(b, second);
    QCOMPARE(json::encodeBytes(b), json::encodeBytes(second));
    // One copy of each repeated text and list between the two records; ids stay their own.
    const auto same = [](const QString &x, const QString &y) { return x.constData() == y.constData(); };
    // This is the control: the originals were not pooled and still hold the same name in two
    // places. It also shows that pooling a copy does not reach back into its source.
    QVERIFY(!same(first.from.name, second.from.name));
    QVERIFY(same(a.direction, b.direction) && same(a.from.name, b.from.name) && same(*a.to.name, *b.to.name));
    QVERIFY(same(a.transcript->state, b.transcript->state) && same(*a.outcome, *b.outcome));
    QVERIFY(same(a.events->at(0).kind, b.events->at(0).kind) && same(a.quality->at(0).grade, b.quality->at(0).grade));
    // The list is shared as a whole, not just the texts in it.
    QVERIFY(a.rang->constData() == b.rang->constData());
    QVERIFY(!same(a.id, b.id));
}

void TestCallRecord::copiesChangeApart()
{
    const CallRecord original = json::decodeBytes<CallRecord>(full());
    CallRecord copy = original;
    // These writes go through the copy into its nested parts. If copies share such a part, it has
    // to be separated before the write, or the title of the original would change as well.
    copy.transcript->title = u"Changed"_qs;
    copy.fax->pages = 9;
    copy.voicemail_box.reset();
    QCOMPARE(original.transcript->title, u"Billing"_qs);
    QCOMPARE(original.fax->pages, 3);
    QCOMPARE(original.voicemail_box, u"300"_qs);
    QVERIFY(copy != original);
}

OSTRANE_TEST_MAIN(TestCallRecord)
#include "tst_CallRecord.moc"
