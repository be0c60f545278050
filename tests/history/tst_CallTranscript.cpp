/*
 * Checks how transcript JSON decodes into CallTranscript, and how progress, polling and display
 * texts are derived from the result. One rich JSON fixture serves both the full decode and the
 * refusal rows, which swap a single fragment of it and expect the decoder to report the path of
 * the fault. The later tests skip JSON: two small helpers build transcripts and facts in memory,
 * and data tables pair them with the expected answer. Because the refusal rows search the fixture
 * for exact text, a change to its spelling or spacing can break them.
 */
#include "foundation/records/Envelope.h"
#include "history/transcript/CallTranscript.h"

#include "support/DecodeFailure.h"
#include "support/TestRegistry.h"

#include <QTest>

using namespace ostrane;
using namespace ostrane::test;

namespace {

// Full and sparse entries sit side by side: the first segment has words and an overlap flag, the
// second has neither. The fifth element of the last word and the top-level "later" key are extras
// that decoding must tolerate. Key order and spaces count as much as values here, since fragments
// are looked up byte for byte.
const QByteArray kTranscript = R"({"state": "done", "analysis_state": "done", "failure": null,
    "channel_roles": {"0": "external", "1": "business"},
    "segments": [
        {"index": 0, "start_ms": 0, "end_ms": 1800, "channel": 0, "kind": "speech", "text": "Hi, it's Ann.",
         "overlap": false, "words": [[0, 400, "Hi,"], [420, 900, "it's", null], [900, 1800, "Ann.", "x", "later"]]},
        {"index": 1, "start_ms": 2000, "end_ms": 9000, "channel": 1, "kind": "event", "text": "[on-hold music]"}],
    "analysis": {"title": "Billing question",
        "summary": [{"text": "Ann asked about a bill.", "evidence": [{"line": 0, "start_ms": 0, "end_ms": 1800, "channel": 0}]},
                    {"text": "Bo promised a refund."}],
        "category": "billing", "customer_sentiment": {"value": "positive", "note": " Calm "},
        "follow_up": {"status": "needed", "reason": "Refund"},
        "commitments": [{"text": "Refund by Friday", "owner": "Bo"}],
        "suggestions": [{"text": "Send the refund"}],
        "details": [{"kind": "amount", "value": "$40"}], "keywords": ["refund"]},
    "channels": {"0": {"language": "en"}, "1": {}},
    "metrics": {"talk_seconds": {"0": 12.5, "1": 30}, "overlap_count": 2, "longest_pause_seconds": 3.5,
                "hold_seconds": 7},
    "stereo_mp3_at": "2026-12-15T16:00:00Z", "analyzed_at": "2026-12-15T16:01:00Z", "later": true})";

// With titled false the analysis is still present but empty, so such a row tests a missing title
// and not a missing analysis object. Passing {} as analysisState leaves that field without a
// value.
CallTranscript transcript(const QString &state, std::optional<QString> analysisState, bool titled)
{
    CallTranscript t;
    t.state = state;
    t.analysis_state = std::move(analysisState);
    if (titled)
        t.analysis = CallTranscript::Analysis{.title = u"Billing"_qs};
    else
        t.analysis = CallTranscript::Analysis{};
    return t;
}

// Builds the short state that progress() takes beside the loaded transcript. It sets the two
// states and nothing else, so rows using it cannot supply a title.
CallRecord::TranscriptFacts facts(const QString &state, std::optional<QString> analysisState)
{
    return CallRecord::TranscriptFacts{.state = state, .analysis_state = std::move(analysisState)};
}

using Loaded = std::optional<CallTranscript>;
using Facts = std::optional<CallRecord::TranscriptFacts>;
using Sentiment = std::optional<CallTranscript::Analysis::Sentiment>;

} // namespace

/// A call's transcript and analysis: decoding, progress, polling and the texts made of them.
class TestCallTranscript : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs slots by name: the _data slot fills a table, then its partner runs once per
    // row and reads the columns with QFETCH. Rename both together, or the test loses its rows.
    void decodesAWholeTranscript();
    void decodesTheLeastTranscript();
    void refusesBrokenTranscripts_data();
    void refusesBrokenTranscripts();
    void progress_data();
    void progress();
    void polling_data();
    void polling();
    void failureText_data();
    void failureText();
    void redaction_data();
    void redaction();
    void moodAndCategory_data();
    void moodAndCategory();
};

// Wraps the fixture in an object with a "data" key, so Envelope is decoded on the way. It then
// samples values, nulls and absent keys before encoding the result and decoding it again.
void TestCallTranscript::decodesAWholeTranscript()
{
    const auto t = json::decodeBytes<Envelope<CallTranscript>>("{\"data\": " + kTranscript + "}").data;
    QCOMPARE(t.state, u"done"_qs);
    QCOMPARE(t.failure, std::nullopt);
    // Maps by channel use text keys such as "1", while the channel field of a line or a moment is
    // a number.
    QCOMPARE(t.channel_roles->value(u"1"_qs), u"business"_qs);
    QCOMPARE(t.segments->size(), 2);
    const CallTranscript::Line &first = t.segments->at(0);
    QCOMPARE(first.words->size(), 3);
    // A word arrives as an array of start, end, text and optional flags. The outer parentheses are
    // needed because QCOMPARE is a macro, and commas inside bare braces would split its arguments.
    QCOMPARE(first.words->at(0), (CallTranscript::Word{0, 400, u"Hi,"_qs, QString()}));
    QCOMPARE(first.words->at(1).flags, QString()); // null flags
    // The source array has five elements; the fourth becomes the flags and the fifth, "later", is
    // dropped without an error.
    QCOMPARE(first.words->at(2), (CallTranscript::Word{900, 1800, u"Ann."_qs, u"x"_qs}));
    // The second segment omits these keys, which must leave them without a value. Word flags
    // differ: missing or null, they compare equal to an empty string.
    QCOMPARE(t.segments->at(1).words, std::nullopt);
    QCOMPARE(t.segments->at(1).overlap, std::nullopt);

    const CallTranscript::Analysis &analysis = *t.analysis;
    QCOMPARE(analysis.summary->at(0).evidence->at(0), (CallTranscript::Moment{0, 0, 1800, 0}));
    QCOMPARE(analysis.summary->at(1).evidence, std::nullopt);
    QCOMPARE(analysis.commitments->at(0).owner, u"Bo"_qs);
    QCOMPARE(analysis.details->at(0).label, std::nullopt);
    QCOMPARE(analysis.keywords, QList<QString>{u"refund"_qs});
    QCOMPARE(analysis.skipped_reason, std::nullopt);
    QCOMPARE(t.channels->value(u"0"_qs).language, u"en"_qs);
    QCOMPARE(t.channels->value(u"1"_qs).language, std::nullopt);
    QCOMPARE(t.metrics->talk_seconds.value(u"0"_qs), 12.5);
    QCOMPARE(t.metrics->hold_seconds, 7.0);
    QCOMPARE(t.analyzed_at, u"2026-12-15T16:01:00Z"_qs);

    // A decoded transcript reads back as itself.
    QCOMPARE(json::decode<CallTranscript>(json::encode(t)), t);
}

// A state alone makes a valid transcript. Comparing the whole object, not single fields, also
// catches an absent key that decodes to something other than its default.
void TestCallTranscript::decodesTheLeastTranscript()
{
    const auto t = json::decodeBytes<CallTranscript>(R"({"state": "queued"})");
    QCOMPARE(t, CallTranscript{.state = u"queued"_qs});
    // An empty object must give an analysis that is present with unset fields, which differs from
    // having no analysis.
    const auto empty = json::decodeBytes<CallTranscript>(R"({"state": "done", "analysis": {}})");
    QCOMPARE(empty.analysis, CallTranscript::Analysis{});
}

// Each row replaces "from" with "to" in the fixture and names the path the decoder must report.
// Paths join object keys with dots and put array positions, counted from 0, in brackets; a map key
// such as "1" is joined with a dot too.
void TestCallTranscript::refusesBrokenTranscripts_data()
{
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QByteArray>("to");
    QTest::addColumn<QString>("path");
    // The opening quote in the fragment matters: without it the text would also match the end of
    // "analysis_state".
    QTest::newRow("no state") << QByteArray(R"("state": "done", )") << QByteArray() << u"state"_qs;
    // An array that is too short, or a value that is no array, is reported at the word itself. A
    // wrong type inside the array is reported one level deeper, at the element, as the next two
    // rows show.
    QTest::newRow("a word of two elements")
        << QByteArray(R"([0, 400, "Hi,"])") << QByteArray("[0, 400]") << u"segments[0].words[0]"_qs;
    QTest::newRow("a word with a text for its start")
        << QByteArray(R"([0, 400, "Hi,"])") << QByteArray(R"(["0", 400, "Hi,"])") << u"segments[0].words[0][0]"_qs;
    QTest::newRow("a word with numeric flags")
        << QByteArray(R"([0, 400, "Hi,"])") << QByteArray(R"([0, 400, "Hi,", 1])") << u"segments[0].words[0][3]"_qs;
    QTest::newRow("a word that is an object")
        << QByteArray(R"([0, 400, "Hi,"])") << QByteArray(R"({"start_ms": 0})") << u"segments[0].words[0]"_qs;
    QTest::newRow("a line without kind") << QByteArray(R"("kind": "event", )") << QByteArray()
                                         << u"segments[1].kind"_qs;
    // Renaming the key leaves the JSON valid, so the failure is about the missing key and carries
    // the name that was expected.
    QTest::newRow("metrics without hold seconds")
        << QByteArray(R"("hold_seconds": 7)") << QByteArray(R"("hold": 7)") << u"metrics.hold_seconds"_qs;
    QTest::newRow("a claim without text") << QByteArray(R"({"text": "Bo promised a refund."})")
                                          << QByteArray(R"({"evidence": []})") << u"analysis.summary[1].text"_qs;
    QTest::newRow("a detail without value")
        << QByteArray(R"(, "value": "$40")") << QByteArray() << u"analysis.details[0].value"_qs;
    // The closing "}]" picks the evidence entry; the first segment also has "end_ms": 1800 and
    // "channel": 0, but a comma follows there.
    QTest::newRow("evidence without channel")
        << QByteArray(R"("end_ms": 1800, "channel": 0}])") << QByteArray(R"("end_ms": 1800}])")
        << u"analysis.summary[0].evidence[0].channel"_qs;
    QTest::newRow("a sentiment without value")
        << QByteArray(R"("value": "positive", )") << QByteArray() << u"analysis.customer_sentiment.value"_qs;
    QTest::newRow("a role that is not text")
        << QByteArray(R"("1": "business")") << QByteArray(R"("1": 1)") << u"channel_roles.1"_qs;
}

void TestCallTranscript::refusesBrokenTranscripts()
{
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    QFETCH(QString, path);
    const QByteArray broken = replacedOnce(kTranscript, from, to);
    // Stops the row when the replacement yields nothing, so that a fragment that no longer fits
    // the fixture is not mistaken for a decoding result.
    QVERIFY(!broken.isEmpty());
    QCOMPARE(decodeFailurePath<CallTranscript>(broken), path);
}

// The loaded transcript, the record's facts and the on switch are combined into one progress
// value. The switch decides between turnedOff and notTranscribed when no known state is at hand.
void TestCallTranscript::progress_data()
{
    QTest::addColumn<Loaded>("loaded");
    QTest::addColumn<Facts>("facts");
    QTest::addColumn<bool>("on");
    QTest::addColumn<TranscriptProgress>("progress");
    QTest::newRow("nothing, turned off") << Loaded() << Facts() << false << TranscriptProgress::turnedOff;
    QTest::newRow("nothing, turned on") << Loaded() << Facts() << true << TranscriptProgress::notTranscribed;
    // A known state outranks the switch: the facts say queued, so the answer is queued although
    // transcription is off.
    QTest::newRow("queued facts") << Loaded() << Facts(facts(u"queued"_qs, {})) << false << TranscriptProgress::queued;
    QTest::newRow("failed") << Loaded(transcript(u"failed"_qs, {}, false)) << Facts() << true
                            << TranscriptProgress::failed;
    QTest::newRow("done, no analysis state")
        << Loaded(transcript(u"done"_qs, {}, false)) << Facts() << true << TranscriptProgress::transcribed;
    // For a loaded transcript, a finished analysis without a title still counts as transcribed.
    // The facts-only row below reaches analyzed without a title.
    QTest::newRow("done, analysed, no title yet")
        << Loaded(transcript(u"done"_qs, u"done"_qs, false)) << Facts() << true << TranscriptProgress::transcribed;
    QTest::newRow("done, analysed, titled")
        << Loaded(transcript(u"done"_qs, u"done"_qs, true)) << Facts() << true << TranscriptProgress::analyzed;
    QTest::newRow("facts alone, analysed")
        << Loaded() << Facts(facts(u"done"_qs, u"done"_qs)) << true << TranscriptProgress::analyzed;
    QTest::newRow("analysis failed") << Loaded(transcript(u"done"_qs, u"failed"_qs, false)) << Facts() << true
                                     << TranscriptProgress::noAnalysis;
    // The two sources are merged field by field. The loaded state "done" beats the facts'
    // "queued", but the loaded transcript has no analysis state, so "skipped" is taken from the
    // facts and gives noAnalysis.
    QTest::newRow("analysis skipped, from the facts")
        << Loaded(transcript(u"done"_qs, {}, false)) << Facts(facts(u"queued"_qs, u"skipped"_qs)) << true
        << TranscriptProgress::noAnalysis;
    QTest::newRow("analysis still running")
        << Loaded(transcript(u"done"_qs, u"running"_qs, false)) << Facts() << true << TranscriptProgress::transcribed;
    // States are compared with case, so "Done" is unknown and the result is the same as with no
    // transcript: the switch decides.
    QTest::newRow("capital D, on") << Loaded(transcript(u"Done"_qs, {}, false)) << Facts() << true
                                   << TranscriptProgress::notTranscribed;
    QTest::newRow("capital D, off") << Loaded() << Facts(facts(u"Done"_qs, {})) << false
                                    << TranscriptProgress::turnedOff;
}

void TestCallTranscript::progress()
{
    // These locals hide the helper facts() and the slot progress(), which is why the call below
    // names its class in full.
    QFETCH(Loaded, loaded);
    QFETCH(Facts, facts);
    QFETCH(bool, on);
    QFETCH(TranscriptProgress, progress);
    QCOMPARE(CallTranscript::progress(loaded, facts, on), progress);
}

// Polling goes on while the transcript or, once that is done, its analysis can still change.
void TestCallTranscript::polling_data()
{
    QTest::addColumn<CallTranscript>("transcript");
    QTest::addColumn<bool>("polls");
    QTest::newRow("queued") << transcript(u"queued"_qs, {}, false) << true;
    // Without an analysis state there is no sign of a running analysis, so waiting for one could
    // go on forever.
    QTest::newRow("done without an analysis state ends polling") << transcript(u"done"_qs, {}, false) << false;
    QTest::newRow("done, analysis queued") << transcript(u"done"_qs, u"queued"_qs, false) << true;
    QTest::newRow("done, analysed") << transcript(u"done"_qs, u"done"_qs, true) << false;
    QTest::newRow("done, analysis skipped") << transcript(u"done"_qs, u"skipped"_qs, false) << false;
    QTest::newRow("done, analysis failed") << transcript(u"done"_qs, u"failed"_qs, false) << false;
    // A failed transcript ends polling even though its analysis still says queued; the main state
    // is looked at first.
    QTest::newRow("failed") << transcript(u"failed"_qs, u"queued"_qs, false) << false;
    QTest::newRow("a state nobody knows") << transcript(u"Queued"_qs, {}, false) << false;
}

void TestCallTranscript::polling()
{
    QFETCH(CallTranscript, transcript);
    QFETCH(bool, polls);
    QCOMPARE(transcript.needsPolling(), polls);
}

// Several codes may share one sentence, as the last two ai_ rows do. A missing code and an
// unlisted one both fall back to the sentence about the service not answering, so an unfamiliar
// code never reaches the user.
void TestCallTranscript::failureText_data()
{
    QTest::addColumn<std::optional<QString>>("failure");
    QTest::addColumn<QString>("text");
    QTest::newRow("not found") << std::optional(u"recording_not_found"_qs) << u"The recording couldn't be found."_qs;
    QTest::newRow("too long") << std::optional(u"recording_too_long"_qs)
                              << u"This recording is too long to transcribe."_qs;
    QTest::newRow("rejected") << std::optional(u"vendor_rejected"_qs) << u"The recording couldn't be read."_qs;
    QTest::newRow("withdrawn") << std::optional(u"ai_withdrawn"_qs)
                               << u"AI transcription was off for this account, so nothing was sent."_qs;
    QTest::newRow("not authorised") << std::optional(u"ai_not_authorized"_qs)
                                    << u"AI transcription was off for this account, so nothing was sent."_qs;
    QTest::newRow("no code") << std::optional<QString>() << u"The transcription service didn't answer."_qs;
    QTest::newRow("unknown code") << std::optional(u"timeout"_qs) << u"The transcription service didn't answer."_qs;
}

void TestCallTranscript::failureText()
{
    QFETCH(std::optional<QString>, failure);
    QFETCH(QString, text);
    QCOMPARE(CallTranscript::failureText(failure), text);
}

// Either sign is enough: a lower-case r anywhere in the flags, or the marker anywhere in the text.
// "xrq" passes by the first rule with plain text, "card:[redacted]." by the second with no flags.
void TestCallTranscript::redaction_data()
{
    QTest::addColumn<CallTranscript::Word>("word");
    QTest::addColumn<bool>("redacted");
    QTest::newRow("r among flags") << CallTranscript::Word{0, 1, u"4111"_qs, u"xrq"_qs} << true;
    QTest::newRow("marker inside the text") << CallTranscript::Word{0, 1, u"card:[redacted]."_qs, QString()} << true;
    QTest::newRow("upper-case R only") << CallTranscript::Word{0, 1, u"4111"_qs, u"R"_qs} << false;
    QTest::newRow("plain word") << CallTranscript::Word{0, 1, u"hello"_qs, QString()} << false;
}

void TestCallTranscript::redaction()
{
    QFETCH(CallTranscript::Word, word);
    QFETCH(bool, redacted);
    QCOMPARE(word.isRedacted(), redacted);
}

// The note is preferred over the value as the mood text, but the values "unknown" and
// "not_applicable" are decided first and ignore the note.
void TestCallTranscript::moodAndCategory_data()
{
    QTest::addColumn<Sentiment>("sentiment");
    QTest::addColumn<std::optional<QString>>("mood");
    using S = CallTranscript::Analysis::Sentiment;
    QTest::newRow("note trimmed") << Sentiment(S{u"positive"_qs, u" \tCalm and kind  "_qs})
                                  << std::optional(u"Customer mood: Calm and kind"_qs);
    QTest::newRow("blank note") << Sentiment(S{u"mixed"_qs, u"   "_qs}) << std::optional(u"Customer mood: mixed"_qs);
    QTest::newRow("no note") << Sentiment(S{u"mixed"_qs, std::nullopt}) << std::optional(u"Customer mood: mixed"_qs);
    // Trimming takes spaces and tabs but not line breaks, so a note of one line break is not blank
    // and does not fall back to "negative".
    QTest::newRow("a line break stays") << Sentiment(S{u"negative"_qs, u"\n"_qs})
                                        << std::optional(u"Customer mood: \n"_qs);
    QTest::newRow("unknown") << Sentiment(S{u"unknown"_qs, u"Hard to say"_qs})
                             << std::optional(u"Customer mood: unclear"_qs);
    QTest::newRow("not applicable") << Sentiment(S{u"not_applicable"_qs, u"Robot"_qs}) << std::optional<QString>();
    QTest::newRow("no sentiment") << Sentiment() << std::optional<QString>();
}

void TestCallTranscript::moodAndCategory()
{
    QFETCH(Sentiment, sentiment);
    QFETCH(std::optional<QString>, mood);
    QCOMPARE(CallTranscript::moodText(sentiment), mood);

    QCOMPARE(CallTranscript::categoryName(u"billing"_qs), u"Billing"_qs);
    QCOMPARE(CallTranscript::categoryName(u"unknown"_qs), u"Unclear"_qs);
    // Codes are matched with case: the display name "Billing" is not itself a code. An unlisted
    // code and a missing one both give no name.
    QCOMPARE(CallTranscript::categoryName(u"Billing"_qs), std::nullopt);
    QCOMPARE(CallTranscript::categoryName(std::nullopt), std::nullopt);
    QCOMPARE(CallTranscript::categoryNames().size(), 10);
}

// The .moc include must stay below the class, because Q_OBJECT is used in a .cpp file and the
// generated code needs the full definition.
OSTRANE_TEST_MAIN(TestCallTranscript)
#include "tst_CallTranscript.moc"
