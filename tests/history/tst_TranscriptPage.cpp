/*
 * Checks the text export of a transcript and the small ordering and timing rules of the transcript
 * page. speech() and kSpeakers supply the input; exportLine() tests one line at a time, and
 * plainText() the filtering and joining of a whole transcript. The rest compares clock texts, sort
 * orders and word states with fixed values, and needs no transcript.
 */
#include "history/numbers/DurationClock.h"
#include "history/transcript/CallTranscript.h"
#include "history/transcript/TranscriptPage.h"

#include "support/TestRegistry.h"

#include <QSet>
#include <QTest>

using namespace ostrane;

namespace {

using Line = CallTranscript::Line;
using Word = CallTranscript::Word;
using Speaker = TranscriptPage::Speaker;

// Makes a spoken line that lasts one second. Leaving words out gives a line with no word list,
// which is a different input from an empty list.
Line speech(qint64 index, qint64 startMs, qint64 channel, const QString &text, std::optional<QList<Word>> words = {})
{
    return Line{index, startMs, startMs + 1000, channel, u"speech"_qs, text, std::nullopt, std::move(words)};
}

// Channels 0 and 1 have speakers; a line on channel 2 therefore tests the fallback label.
const QList<Speaker> kSpeakers{{0, u"Ann"_qs, true, true}, {1, u"Bo"_qs, false, true}};

} // namespace

/// The transcript page's values, their orders, and the plain-text export of a transcript.
class TestTranscriptPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void exportLine_data();
    void exportLine();
    void plainText();
    void clockText_data();
    void clockText();
    void orders();
    void wordStates();
};

void TestTranscriptPage::exportLine_data()
{
    QTest::addColumn<Line>("line");
    QTest::addColumn<QString>("text");
    // Times are cut down to whole seconds: the start 42900 ms reads 0:42, and the length 107500 -
    // 42900 = 64600 ms reads 1:04.
    QTest::newRow("hold") << Line{3, 42900, 107500, 1, u"event"_qs, u"[on-hold music]"_qs, std::nullopt, std::nullopt}
                          << u"[0:42] On hold · 1:04"_qs;
    QTest::newRow("past the hour") << speech(0, 3725000, 1, u"Thanks"_qs) << u"[1:02:05] Bo: Thanks"_qs;
    // The fallback label counts from one, so channel 2 becomes Speaker 3.
    QTest::newRow("a channel without a speaker") << speech(0, 0, 2, u"Hello"_qs) << u"[0:00] Speaker 3: Hello"_qs;
    // With no word list to tell which words are affected, the marker in the text replaces the
    // entire line, digits around it included.
    QTest::newRow("redacted line without words")
        << speech(0, 5000, 0, u"It's 4111 [redacted] 1111"_qs) << u"[0:05] Ann: Card details removed"_qs;
    // The word list decides here, not the text. A flag string that contains r, even as xr, removes
    // its word, and neighbouring removed words aren't merged.
    QTest::newRow("each redacted word on its own") << speech(0, 5000, 0, u"It's 4111 2222"_qs,
                                                             QList<Word>{{5000, 5200, u"It's"_qs, QString()},
                                                                         {5200, 5400, u"4111"_qs, u"r"_qs},
                                                                         {5400, 5600, u"2222"_qs, u"xr"_qs}})
                                                   << u"[0:05] Ann: It's Card details removed Card details removed"_qs;
    QTest::newRow("empty words take the whole line")
        << speech(0, 61000, 1, u"See you"_qs, QList<Word>{}) << u"[1:01] Bo: See you"_qs;
    // A hold line is recognised by its event kind; the same text spoken by a person is kept as
    // speech.
    QTest::newRow("hold music spoken") << speech(0, 1000, 0, u"[on-hold music]"_qs)
                                       << u"[0:01] Ann: [on-hold music]"_qs;
}

void TestTranscriptPage::exportLine()
{
    QFETCH(Line, line);
    QFETCH(QString, text);
    QCOMPARE(CallTranscript::exportLine(line, kSpeakers), text);
}

void TestTranscriptPage::plainText()
{
    const QList<Line> lines{
        speech(0, 0, 0, u"Hi"_qs),
        Line{1, 1000, 2000, 0, u"event"_qs, u"[ringing]"_qs, std::nullopt, std::nullopt},
        Line{2, 2000, 9000, 1, u"event"_qs, u"[on-hold music]"_qs, std::nullopt, std::nullopt},
        speech(3, 9000, 1, u"Back"_qs),
        speech(4, 10000, 1, u"[on-hold music]"_qs),
    };
    // Of the five lines only the ringing event is left out.
    QCOMPARE(CallTranscript::shownLines(lines).size(), 4);
    QCOMPARE(CallTranscript::plainText(lines, kSpeakers),
             u"[0:00] Ann: Hi\n[0:02] On hold · 0:07\n[0:09] Bo: Back\n[0:10] Bo: [on-hold music]"_qs);
    QCOMPARE(CallTranscript::plainText({}, kSpeakers), QString());
    // With no speakers given, only channel 0 counts as external, and neither label counts as a
    // real name.
    QCOMPARE(CallTranscript::speakerLabel({}, 0), (Speaker{0, u"Speaker 1"_qs, true, false}));
    QCOMPARE(CallTranscript::speakerLabel({}, 1), (Speaker{1, u"Speaker 2"_qs, false, false}));
}

void TestTranscriptPage::clockText_data()
{
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QString>("text");
    // Seconds are cut, not rounded, so 59.99 never shows as 1:00; values below zero show as 0:00.
    QTest::newRow("fraction dropped") << 59.99 << u"0:59"_qs;
    QTest::newRow("negative") << -3.0 << u"0:00"_qs;
    QTest::newRow("just under the hour") << 3599.5 << u"59:59"_qs;
    QTest::newRow("the hour") << 3600.0 << u"1:00:00"_qs;
}

void TestTranscriptPage::clockText()
{
    QFETCH(double, seconds);
    QFETCH(QString, text);
    // The test method has the same name and hides the free function, so the namespace must be
    // spelled out.
    QCOMPARE(ostrane::clockText(seconds), text);
}

void TestTranscriptPage::orders()
{
    QList<Speaker> speakers{{1, u"Caller"_qs, true, true},
                            {0, u"Desk"_qs, false, true},
                            {2, u"Speaker 3"_qs, true, false},
                            {1, u"Again"_qs, true, false}};
    // External speakers come first, then the lower channel. Caller and Again tie on both and keep
    // the order they had, so the sort must be stable.
    TranscriptPage::sortSpeakers(speakers);
    QCOMPARE(speakers,
             (QList<Speaker>{{1, u"Caller"_qs, true, true},
                             {1, u"Again"_qs, true, false},
                             {2, u"Speaker 3"_qs, true, false},
                             {0, u"Desk"_qs, false, true}}));

    QList<TranscriptPage::Pin> pins{{u"follow_up"_qs, u"Follow up"_qs, 9000},
                                    {u"commitment"_qs, u"Refund"_qs, 3000},
                                    {u"detail"_qs, u"$40"_qs, 9000}};
    // Pins sort by start time alone; the two at 9000 ms stay in their given order.
    TranscriptPage::sortPins(pins);
    QCOMPARE(pins.at(0).startMs, 3000);
    QCOMPARE(pins.at(1).kind, u"follow_up"_qs);
    QCOMPARE(pins.at(2).kind, u"detail"_qs);
}

void TestTranscriptPage::wordStates()
{
    using TranscriptPage::WordState;
    // A word's end is exclusive and its start inclusive: for 100 to 200, time 200 is said, 100 is
    // now and 99 is waiting.
    QCOMPARE(TranscriptPage::wordState(100, 200, 200, false), WordState::said);
    QCOMPARE(TranscriptPage::wordState(100, 200, 100, false), WordState::now);
    QCOMPARE(TranscriptPage::wordState(100, 200, 99, false), WordState::waiting);
    // With the last argument true the word stays waiting, even long after its end.
    QCOMPARE(TranscriptPage::wordState(100, 200, 500, true), WordState::waiting);
    // Equal states must hash alike for the set to drop the second now.
    const QSet<WordState> states{WordState::said, WordState::now, WordState::now};
    QCOMPARE(states.size(), 2);
}

OSTRANE_TEST_MAIN(TestTranscriptPage)
#include "tst_TranscriptPage.moc"
