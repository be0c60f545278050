/*
 * Checks the values the transcript page derives from a decoded transcript: who speaks, which lines
 * show, what is playing, what a search finds, and the short texts around them. Speaker and pin
 * tests start from JSON, so missing fields are tested as they arrive, while line and search tests
 * build their lines with wordingLine(). speakerText() and the line.word form in find() flatten
 * results into one string, so a table row can hold the whole expected answer, order included. No
 * test depends on another.
 */
#include "history/transcript/TranscriptWords.h"

#include "foundation/json/JsonCodec.h"
#include "history/numbers/DurationClock.h"
#include "support/TestRegistry.h"

#include <QTest>

using namespace ostrane;
using namespace ostrane::TranscriptPage;

namespace {

using WLine = CallTranscript::Line;
using WWord = CallTranscript::Word;

// Starting from JSON lets a test leave out fields such as channels, roles or segments and see what
// is derived without them.
CallTranscript wordingTranscript(const QByteArray &json)
{
    return json::decodeBytes<CallTranscript>(json);
}

// The index is 0 for each line, so the functions tested with these lines have to go by position in
// the list.
WLine wordingLine(qint64 start, qint64 end, const QString &kind = u"speech"_qs, const QString &text = u"hi"_qs,
                  std::optional<QList<WWord>> words = std::nullopt, qint64 channel = 0)
{
    return WLine{0, start, end, channel, kind, text, std::nullopt, std::move(words)};
}

// Writes the speakers in their given order and adds a flag only when it is set, as in
// 1:Ann/ext/named, 0:Acme/named.
QString speakerText(const QList<Speaker> &speakers)
{
    QStringList out;
    for (const Speaker &s : speakers)
        out.append(QString::number(s.channel) + u':' + s.label + (s.external ? u"/ext"_qs : QString())
                   + (s.named ? u"/named"_qs : QString()));
    return out.join(u", "_qs);
}

} // namespace

/// The page's values derived from a transcript: speakers, lines, holds, the active line, find
/// and its word rules, and the short texts (clocks, counts, dates, file names, links, follow-up).
class TestTranscriptWords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void speakers_data();
    void speakers();
    void linesAndHolds();
    void activeLine_data();
    void activeLine();
    void find_data();
    void find();
    void texts();
    void exportNames_data();
    void exportNames();
    void pinsAndFollowUp();
    void talkShares();
};

void TestTranscriptWords::speakers_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("speakers");
    QTest::newRow("nothing") << QByteArray(R"({"state":"done"})") << QString();
    // A key counts when it reads as a number, so +1 is channel 1 and left is skipped. With no
    // roles, channel 0 is taken as the external side.
    QTest::newRow("channel keys, odd ones skipped")
        << QByteArray(R"({"state":"done","channels":{"0":{},"+1":{},"left":{}}})")
        << u"0:Speaker 1/ext, 1:Speaker 2"_qs;
    // A role for only one of the two channels is ignored: both keep numbered labels and neither
    // counts as named.
    QTest::newRow("one role only counts for nothing")
        << QByteArray(R"({"state":"done","channel_roles":{"0":"external"},"segments":[
            {"index":0,"start_ms":0,"end_ms":1,"channel":0,"kind":"speech","text":"a"},
            {"index":1,"start_ms":0,"end_ms":1,"channel":1,"kind":"speech","text":"b"}]})")
        << u"0:Speaker 1/ext, 1:Speaker 2"_qs;
    // The external side is listed first although it has the higher channel number.
    QTest::newRow("roles name both sides, caller first")
        << QByteArray(R"({"state":"done","channel_roles":{"0":"business","1":"external"},"segments":[
            {"index":0,"start_ms":0,"end_ms":1,"channel":0,"kind":"speech","text":"a"},
            {"index":1,"start_ms":0,"end_ms":1,"channel":1,"kind":"speech","text":"b"}]})")
        << u"1:Ann/ext/named, 0:Acme/named"_qs;
    // The label goes by place among the channels, not by channel number: channel 5 is the third
    // one, so Speaker 3.
    QTest::newRow("a channel without a role is numbered by position")
        << QByteArray(R"({"state":"done","channel_roles":{"0":"business","1":"external"},
            "channels":{"0":{},"1":{},"5":{}}})")
        << u"1:Ann/ext/named, 0:Acme/named, 5:Speaker 3"_qs;
}

void TestTranscriptWords::speakers()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, speakers);
    QCOMPARE(speakerText(speakerNames(wordingTranscript(json), u"Ann"_qs, u"Acme"_qs)), speakers);
    // Looked up without a speaker list, the label does follow the channel number, 3 + 1 = 4.
    const Speaker fallback = CallTranscript::speakerLabel({}, 3);
    QCOMPARE(fallback.label, u"Speaker 4"_qs);
    QVERIFY(!fallback.external);
}

// Runs the segments through shownLines() first and derives holds and duration from the lines that
// remain.
void TestTranscriptWords::linesAndHolds()
{
    const QList<WLine> segments{
        wordingLine(0, 1000),
        wordingLine(1000, 5000, u"event"_qs, u"[on-hold music]"_qs),
        wordingLine(5000, 5000, u"event"_qs, u"[on-hold music]"_qs),
        wordingLine(5000, 6000, u"event"_qs, u"[ringing]"_qs),
        wordingLine(6000, 9000),
    };
    const QList<WLine> shown = CallTranscript::shownLines(segments);
    QCOMPARE(shown.size(), 4);
    // The second hold starts and ends at 5000 ms. It stays among the shown lines, but a hold of no
    // length gives no span.
    QCOMPARE(holdSpans(shown), (QList<HoldSpan>{{1000, 5000}}));
    // The last line ends at 9000 ms, past the 4 s passed in, so the lines decide. With no lines
    // the passed value is returned.
    QCOMPARE(durationSeconds(shown, 4), 9.0);
    QCOMPARE(durationSeconds({}, 12), 12.0);
}

void TestTranscriptWords::activeLine_data()
{
    QTest::addColumn<double>("seconds");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("active");
    QTest::newRow("within 400 ms after the end") << 1.2 << 0 << 0;
    QTest::newRow("past it") << 1.5 << 0 << -1;
    // 1.96 s is 40 ms before the second line starts, close enough for both functions to move on to
    // it.
    QTest::newRow("50 ms early") << 1.96 << 1 << 1;
    QTest::newRow("before anything") << -1.0 << -1 << -1;
}

void TestTranscriptWords::activeLine()
{
    QFETCH(double, seconds);
    QFETCH(int, current);
    QFETCH(int, active);
    const QList<WLine> lines{wordingLine(0, 1000), wordingLine(2000, 3000)};
    QCOMPARE(currentLineIndex(lines, seconds), current);
    QCOMPARE(lineIndex(lines, seconds), active);
}

// Hits are written as line.word, both counted from zero, and an empty string means nothing was
// found.
void TestTranscriptWords::find_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("hits");
    QTest::newRow("one letter") << u"a"_qs << QString();
    // A query word of three letters has to equal the whole word, so The is found and then isn't.
    // From four letters on it may be just the beginning, as in the next row.
    QTest::newRow("three letters must be the whole word") << u"the"_qs << u"0.0"_qs;
    QTest::newRow("four letters begin a word") << u"CALL"_qs << u"0.1 0.3"_qs;
    QTest::newRow("no diacritic folding") << u"zoe"_qs << QString();
    QTest::newRow("diacritic kept") << u"Zoë"_qs << u"1.0"_qs;
    // Query words are alternatives: a word needs to match only one of them, and the hits stay in
    // transcript order with no repeats.
    QTest::newRow("alternatives, a word once") << u"calling call's"_qs << u"0.1 0.3"_qs;
    QTest::newRow("removed words never match") << u"4111"_qs << QString();
    QTest::newRow("hold lines never match") << u"music"_qs << QString();
    // The question marks leave nothing to search for, and then! loses its mark before it is
    // compared.
    QTest::newRow("punctuation dropped") << u"?? then!"_qs << u"0.2"_qs;
}

void TestTranscriptWords::find()
{
    QFETCH(QString, query);
    QFETCH(QString, hits);
    // The first line has words and no text, the second text and no words, so both sources are
    // searched. The number 4111 is there twice, once removed by its flag and once by the marker in
    // the word itself.
    const QList<WLine> lines{
        wordingLine(0, 4000, u"speech"_qs, QString(),
                    QList<WWord>{{0, 100, u"The"_qs, {}},
                                 {100, 200, u"Calling"_qs, {}},
                                 {200, 300, u"then"_qs, {}},
                                 {300, 400, u"call's"_qs, {}},
                                 {400, 500, u"4111"_qs, u"r"_qs},
                                 {500, 600, u"[redacted]4111"_qs, {}}}),
        wordingLine(4000, 5000, u"speech"_qs, u"Zoë"_qs),
        wordingLine(5000, 9000, u"event"_qs, u"[on-hold music]"_qs),
    };
    QStringList found;
    for (const Match &m : searchMatches(lines, query))
        found.append(QString::number(m.line) + u'.' + QString::number(m.word));
    QCOMPARE(found.join(u' '), hits);
}

void TestTranscriptWords::texts()
{
    // With no matches the current position is ignored.
    QCOMPARE(matchCountText(0, 2), u"No matches"_qs);
    QCOMPARE(matchCountText(1, std::nullopt), u"1 match"_qs);
    QCOMPARE(matchCountText(3, std::nullopt), u"3 matches"_qs);
    // The position counts from zero but is shown from one, so 1 of three reads 2 of 3.
    QCOMPARE(matchCountText(3, 1), u"2 of 3"_qs);
    QCOMPARE(clockText(59.9), u"0:59"_qs);
    QCOMPARE(clockText(3600), u"1:00:00"_qs);
    QCOMPARE(clockText(-3), u"0:00"_qs);
    // The moment is cut to whole seconds, and at second 0 the link has no time at all: 0.9 gives
    // none, 61.7 gives 61.
    QCOMPARE(callMomentLink(u"example.test"_qs, u"c1"_qs, 0.9), u"https://example.test/calls/c1"_qs);
    QCOMPARE(callMomentLink(u"example.test"_qs, u"c1"_qs, 61.7), u"https://example.test/calls/c1?t=61"_qs);
    // An id is one path segment: it can never add a path or a query to the link.
    QCOMPARE(callMomentLink(u"example.test"_qs, u"a/b?c"_qs, 0), u"https://example.test/calls/a%2Fb%3Fc"_qs);
    const QTimeZone phoenix("America/Phoenix");
    // Phoenix stays at UTC-7 all year, so 16:05 UTC reads 9:05 AM.
    QCOMPARE(headerDate(u"2025-03-04T16:05:00Z"_qs, phoenix), u"Tue, Mar 4 at 9:05 AM"_qs);
    QCOMPARE(headerDate(u"yesterday"_qs, phoenix), u"Unknown time"_qs);
    // Channels without a language don't count against the others, so two Spanish channels and a
    // silent one still give Spanish.
    const CallTranscript spanish =
        wordingTranscript(R"({"state":"done","channels":{"0":{"language":"spa"},"1":{"language":"spa"},"2":{}}})");
    QCOMPARE(languageName(spanish), std::optional<QString>(u"Spanish"_qs));
    // A language code that has no name here gives no value, and neither do channels that disagree,
    // as the next check shows.
    QCOMPARE(languageName(wordingTranscript(R"({"state":"done","channels":{"0":{"language":"deu"}}})")), std::nullopt);
    QCOMPARE(languageName(
                 wordingTranscript(R"({"state":"done","channels":{"0":{"language":"eng"},"1":{"language":"spa"}}})")),
             std::nullopt);
    // The flag only has to contain r. The marker in a line's text, without a word list, doesn't
    // count for this function.
    QVERIFY(hasRedactions({wordingLine(0, 1, u"speech"_qs, u"x"_qs, QList<WWord>{{0, 1, u"4111"_qs, u"lr"_qs}})}));
    QVERIFY(!hasRedactions({wordingLine(0, 1, u"speech"_qs, u"[redacted]"_qs)}));
    QCOMPARE(pinIcon(u"amount"_qs), u"dollarsign"_qs);
    QCOMPARE(pinIcon(u"weather"_qs), u"circle"_qs);
}

void TestTranscriptWords::exportNames_data()
{
    QTest::addColumn<bool>("dated");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("file");
    // Letters become lower case, and each run of other characters turns into a single hyphen, with
    // none left at the end.
    QTest::newRow("name") << true << u"Acme, Inc."_qs << u"transcript-2025-03-04-acme-inc.txt"_qs;
    // A name with no letters or digits leaves nothing to use, so the id takes its place.
    QTest::newRow("punctuation only") << true << u"?!"_qs << u"transcript-2025-03-04-c-9.txt"_qs;
    QTest::newRow("no date") << false << u"Bo"_qs << u"transcript-call-bo.txt"_qs;
    // Dots and slashes go the same way as other punctuation, so a name can't lead the file out of
    // its folder.
    QTest::newRow("no path parts") << true << u"../../etc/passwd"_qs << u"transcript-2025-03-04-etc-passwd.txt"_qs;
}

void TestTranscriptWords::exportNames()
{
    QFETCH(bool, dated);
    QFETCH(QString, name);
    QFETCH(QString, file);
    // 02:00 UTC on the 5th is still the 4th in Phoenix.
    const std::optional<QDateTime> start =
        dated ? std::optional<QDateTime>(QDateTime(QDate(2025, 3, 5), QTime(2, 0), QTimeZone::utc())) : std::nullopt;
    QCOMPARE(exportFileName(start, QTimeZone("America/Phoenix"), name, u"c-9"_qs), file);
}

void TestTranscriptWords::pinsAndFollowUp()
{
    // The follow-up stands first in the JSON but has the latest evidence, and the email has no
    // evidence at all, which makes both the order and the selection visible.
    const CallTranscript transcript = wordingTranscript(R"({"state":"done","analysis":{"title":"T",
        "follow_up":{"status":"needed","reason":" Send quote\t","basis":"commitment",
            "evidence":[{"line":1,"start_ms":90500,"end_ms":91000,"channel":1}]},
        "details":[{"kind":"phone","value":"+1 480","evidence":[{"line":0,"start_ms":4000,"end_ms":5,"channel":0}]},
                   {"kind":"email","value":"a@b","label":"Work mail"},
                   {"kind":"amount","value":"$5","label":"Price","evidence":[{"line":0,"start_ms":4000,"end_ms":5,"channel":0}]}]}})");
    const QList<Pin> found = pins(transcript.analysis);
    // Without evidence there is no time to pin, so the email is missing. A detail without a label
    // uses its kind as the prefix, the two pins at 4000 ms keep their order, and the reason keeps
    // its own spaces.
    QCOMPARE(found,
             (QList<Pin>{{u"phone"_qs, u"phone: +1 480"_qs, 4000},
                         {u"amount"_qs, u"Price: $5"_qs, 4000},
                         {u"follow_up"_qs, u"Follow-up:  Send quote\t"_qs, 90500}}));
    QVERIFY(pins(std::nullopt).isEmpty());

    const QList<Speaker> speakers{{1, u"Ann"_qs, true, true}, {0, u"Acme"_qs, false, true}};
    const auto needed = followUpSentence(*transcript.analysis->follow_up, speakers);
    QCOMPARE(needed.headline, u"Follow-up needed after this call"_qs);
    // Basis and evidence make the sentence: channel 1 is Ann, and 90500 ms is 1:30.
    QCOMPARE(needed.detail, std::optional<QString>(u"Ann promised this at 1:30"_qs));
    // The basis alone still gives a sentence, with general words in place of the person and the
    // time.
    TranscriptAnalysis::FollowUp bare{u"needed"_qs, std::nullopt, u"commitment"_qs, std::nullopt};
    QCOMPARE(followUpSentence(bare, speakers).detail,
             std::optional<QString>(u"Someone promised this at some point"_qs));
    bare.basis = std::nullopt;
    QCOMPARE(followUpSentence(bare, speakers).detail, std::optional<QString>(u"Suggested · "_qs));
    // A reason made only of spaces counts as none, so there is no detail.
    TranscriptAnalysis::FollowUp notNeeded{u"not_needed"_qs, u"  "_qs, std::nullopt, std::nullopt};
    QCOMPARE(followUpSentence(notNeeded, speakers), (FollowUpSentence{u"No follow-up needed after this call"_qs, {}}));
    // The status is compared with its case: Needed isn't needed, and an unlisted status reads as
    // unclear.
    TranscriptAnalysis::FollowUp odd{u"Needed"_qs, u"x"_qs, std::nullopt, std::nullopt};
    QCOMPARE(followUpSentence(odd, speakers).headline, u"Follow-up unclear from this call"_qs);

    QCOMPARE(speakerForRole(u"external"_qs, speakers), std::optional<QString>(u"Ann"_qs));
    // A speaker who isn't named doesn't lend the numbered label to the role; the general word
    // Caller is used.
    QCOMPARE(speakerForRole(u"external"_qs, {{0, u"Speaker 1"_qs, true, false}}), std::optional<QString>(u"Caller"_qs));
    QCOMPARE(speakerForRole(u"business"_qs, {}), std::optional<QString>(u"Business"_qs));
    QCOMPARE(speakerForRole(std::nullopt, speakers), std::nullopt);
}

void TestTranscriptWords::talkShares()
{
    const QList<Speaker> speakers{{0, u"A"_qs, true, true}, {1, u"B"_qs, false, true}};
    // The method's own name hides the function, so the namespace is spelled out. One of three
    // seconds is 33.3 percent and two are 66.7, rounded to 33 and 67.
    const auto shares = TranscriptPage::talkShares(QMap<QString, double>{{u"0"_qs, 1}, {u"1"_qs, 2}}, speakers);
    QCOMPARE(shares.size(), 2);
    QCOMPARE(shares[0].percent, 33);
    QCOMPARE(shares[1].percent, 67);
    // A total of zero gives zero percent instead of a division by zero. Channel 1 has no entry in
    // the map and still gets a share, with 0 seconds.
    const auto silent = TranscriptPage::talkShares(QMap<QString, double>{{u"0"_qs, 0}}, speakers);
    QCOMPARE(silent[0].percent, 0);
    QCOMPARE(silent[1].seconds, 0.0);
    QVERIFY(TranscriptPage::talkShares(std::nullopt, speakers).isEmpty());
}

OSTRANE_TEST_MAIN(TestTranscriptWords)
#include "tst_TranscriptWords.moc"
