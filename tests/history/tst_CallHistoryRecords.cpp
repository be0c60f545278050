/*
 * Decodes small JSON documents into the call-history records and compares the result with expected
 * values, or compares the path of the failing field when a document is broken. The slots ending in
 * `_data` fill a table, and Qt Test runs the slot of the same name once per row, fetching columns
 * by name and type. The counts cases share one JSON text and cut pieces out of it, so that text
 * and the cuts have to change together. The byline and word-filter cases need no JSON and call the
 * code under test directly.
 */
#include "foundation/records/Envelope.h"
#include "history/records/CallCounts.h"
#include "history/records/CallNote.h"
#include "history/records/CallPage.h"
#include "history/records/HandledCaller.h"
#include "history/words/LettersAndDigits.h"
#include "support/DecodeFailure.h"
#include "support/TestRegistry.h"

#include <QTest>

using namespace ostrane;
namespace test = ostrane::test;

namespace {

// The cases below cut exact substrings from this text, spaces and commas included, so reformatting
// it means changing them too. The single day has no callbacks or screened key, which decodesCounts
// relies on.
const QByteArray kCounts = R"({"all": 12, "missed": 3, "voicemail": 2, "recorded": 1, "transcribed": 1,
    "callbacks": 1, "screened": 0, "talk_seconds": 600,
    "by_day": [{"date": "2026-12-15", "all": 12, "missed": 3, "voicemail": 2, "recorded": 1, "transcribed": 1,
                "talk_seconds": 600}]})";

CallNote note(const QString &author, const QString &createdAt)
{
    // Id and body equal those in the JSON of decodesNotesAndMarks, which compares a whole decoded
    // note with this one.
    return CallNote{u"n-1"_qs, u"Call back Friday"_qs, author, std::nullopt, createdAt, true};
}

} // namespace

/// Pages, counts, notes and handled marks of the call history.
class TestCallHistoryRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void decodesPages();
    void decodesCounts();
    void refusesBrokenRecords_data();
    void refusesBrokenRecords();
    void byline_data();
    void byline();
    void decodesNotesAndMarks();
    void lettersAndDigits_data();
    void lettersAndDigits();
};

void TestCallHistoryRecords::decodesPages()
{
    // Zero total pages decode as they stand; they are not raised to 1 for an empty history.
    const auto empty =
        json::decodeBytes<CallPage>(R"({"data": [], "paging": {"page": 1, "total_items": 0, "total_pages": 0}})");
    QVERIFY(empty.data.isEmpty());
    QCOMPARE(empty.paging, (CallPage::Paging{1, 0, 0}));

    // One call on a page that reports 51 items is accepted: the number of calls is not held
    // against the paging.
    const auto page = json::decodeBytes<CallPage>(R"({"data": [{"id": "c", "start_time": "2026-12-15T15:45:00Z",
        "direction": "inbound", "from": {"number": "204", "name": ""}, "to": {"number": "205", "voicemail_box": false},
        "dialed_number": "205", "talk_seconds": 3, "answered": true, "voicemail_seconds": 0, "has_recording": false}],
        "paging": {"page": 2, "total_items": 51, "total_pages": 2}})");
    QCOMPARE(page.data.size(), 1);
    QCOMPARE(page.data.at(0).id, u"c"_qs);
}

void TestCallHistoryRecords::decodesCounts()
{
    // The optional inside the envelope lets a null `data` mean that there are no counts, which the
    // last check of this slot uses.
    const auto counts = json::decodeBytes<Envelope<std::optional<CallCounts>>>("{\"data\": " + kCounts + "}").data;
    QVERIFY(counts);
    QCOMPARE(counts->talk_seconds, 600);
    // The day lacks the callbacks key while the total has it as 1. A missing count has to stay
    // distinct from a count of 0.
    QCOMPARE(counts->by_day->at(0).callbacks, std::nullopt);

    // The inner cut takes two keys with their trailing comma, so the JSON stays valid. The outer
    // one renames by_day, which makes the list absent and also puts an unknown key in the
    // document, one the decoder has to ignore.
    const auto lean = json::decodeBytes<CallCounts>(test::replacedOnce(
        test::replacedOnce(kCounts, R"("callbacks": 1, "screened": 0, )", ""), R"("by_day")", R"("later")"));
    QVERIFY(!lean.callbacks && !lean.screened && !lean.by_day);

    const auto none = json::decodeBytes<Envelope<std::optional<CallCounts>>>(R"({"data": null})");
    QVERIFY(!none.data);
}

void TestCallHistoryRecords::refusesBrokenRecords_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("kind");
    // The order matters: refusesBrokenRecords reads these as 0, 1 and 2. The rows cast them to int
    // because the column is declared as int.
    enum { page, counts, note };
    QTest::newRow("page without paging") << QByteArray(R"({"data": []})") << "paging" << int(page);
    QTest::newRow("paging without total pages")
        << QByteArray(R"({"data": [], "paging": {"page": 1, "total_items": 0}})") << "paging.total_pages" << int(page);
    // The call has an id and nothing else, yet one path is expected: the first missing field, with
    // the index of the call in front.
    QTest::newRow("a bad call fails the page")
        << QByteArray(R"({"data": [{"id": "c"}], "paging": {"page": 1, "total_items": 1, "total_pages": 1}})")
        << "data[0].start_time" << int(page);
    // Both commas belong to the pattern. They select the total, since the day's talk_seconds is
    // followed by a closing brace.
    QTest::newRow("counts without talk seconds")
        << test::replacedOnce(kCounts, R"(, "talk_seconds": 600,)", ",") << "talk_seconds" << int(counts);
    QTest::newRow("day without date") << test::replacedOnce(kCounts, R"("date": "2026-12-15", )", "")
                                      << "by_day[0].date" << int(counts);
    // Empty texts are accepted, and the absent author_user_id is not what gets reported.
    QTest::newRow("note without can_delete")
        << QByteArray(R"({"id": "n", "body": "", "author_name": "", "created_at": ""})") << "can_delete" << int(note);
}

void TestCallHistoryRecords::refusesBrokenRecords()
{
    QFETCH(QByteArray, document);
    QFETCH(QString, path);
    QFETCH(int, kind);
    QVERIFY(!document.isEmpty());
    const std::optional<QString> failure = kind == 0 ? test::decodeFailurePath<CallPage>(document)
        : kind == 1                                  ? test::decodeFailurePath<CallCounts>(document)
                                                     : test::decodeFailurePath<CallNote>(document);
    // An empty optional equals no path, so a row whose document gives no failure path fails here.
    QCOMPARE(failure, path);
}

void TestCallHistoryRecords::byline_data()
{
    QTest::addColumn<CallNote>("note");
    QTest::addColumn<QString>("byline");
    // 15:05 UTC less five hours is 10:05 in the morning.
    QTest::newRow("five hours behind UTC")
        << note(u"Ann Lee"_qs, u"2026-03-04T15:05:00Z"_qs) << u"Ann Lee · Mar 4, 10:05 AM"_qs;
    // An empty author is replaced by a word, and 20:30 UTC becomes 15:30, written as 3:30 PM.
    QTest::newRow("no name") << note(QString(), u"2026-03-04T20:30:00Z"_qs) << u"Someone · Mar 4, 3:30 PM"_qs;
    // Without a time the separator goes as well, leaving the bare name.
    QTest::newRow("no time") << note(u"Ann Lee"_qs, QString()) << u"Ann Lee"_qs;
}

void TestCallHistoryRecords::byline()
{
    QFETCH(CallNote, note);
    QFETCH(QString, byline);
    QCOMPARE(note.byline(QTimeZone("America/Bogota")), byline); // UTC-5, no daylight saving
}

void TestCallHistoryRecords::decodesNotesAndMarks()
{
    // A null author_user_id has to decode to the empty optional that the helper puts in its note.
    const auto decoded = json::decodeBytes<CallNote>(R"({"id": "n-1", "body": "Call back Friday",
        "author_name": "Ann Lee", "author_user_id": null, "created_at": "2026-03-04T15:05:00Z", "can_delete": true})");
    QCOMPARE(decoded, note(u"Ann Lee"_qs, u"2026-03-04T15:05:00Z"_qs));
    QCOMPARE(json::decodeBytes<HandledCaller>(R"({"number": "+14805550123", "handled_at": "2026-03-04T15:05:00Z"})"),
             (HandledCaller{u"+14805550123"_qs, u"2026-03-04T15:05:00Z"_qs}));
    QCOMPARE(test::decodeFailurePath<HandledCaller>(R"({"number": "+14805550123"})"), u"handled_at"_qs);
}

void TestCallHistoryRecords::lettersAndDigits_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("kept");
    QTest::newRow("apostrophe and full stop") << u"don't."_qs << u"dont"_qs;
    // Digits of other scripts are kept as written, not turned into ASCII digits.
    QTest::newRow("Arabic-Indic digits") << u"٤٨٠"_qs << u"٤٨٠"_qs;
    QTest::newRow("letters of other scripts") << u"¿Qué?"_qs << u"Qué"_qs;
    // A fraction and a superscript are numbers in Unicode but not decimal digits, so nothing is
    // left.
    QTest::newRow("no decimal digit") << u"½²"_qs << QString();
    QTest::newRow("empty") << QString() << QString();
}

void TestCallHistoryRecords::lettersAndDigits()
{
    QFETCH(QString, word);
    QFETCH(QString, kept);
    QCOMPARE(ostrane::lettersAndDigits(word), kept);
}

OSTRANE_TEST_MAIN(TestCallHistoryRecords)
#include "tst_CallHistoryRecords.moc"
