/*
 * Builds call records from hand-written events and checks the rows that CallSummary::timeline()
 * makes of them: time label, mark, sentence, phase and phase length. withEvents() makes the
 * summary, and words() cuts its timeline down to the first row's sentence, which is the path the
 * table in eventWords_data() takes one event at a time. The tests of whole calls read the row list
 * directly, because a phase and its length depend on the neighbouring events. phaseText() needs no
 * record and calls the wording function itself. Each test builds its own summary, so their order
 * doesn't matter.
 */
#include "history/words/CallSummary.h"
#include "history/words/TimelineWords.h"

#include "CallFixtures.h"
#include "support/TestRegistry.h"

#include <QTest>

using namespace ostrane;
using namespace ostrane::test;

namespace {

using Event = CallRecord::Event;
using Row = CallWords::TimelineRow;
using Phase = Row::Phase;
using Mark = Row::Mark;

// Puts the events into a fixture call and returns its summary with a small table of names by id. A
// listed id such as q-1 gives the sentence with the name in it, an unlisted one such as q-9 the
// general sentence, so the choice of id in a test row selects the branch.
CallSummary withEvents(const QList<Event> &events, const QString &direction = u"inbound"_qs)
{
    // A record whose legacy flag is unset or true has no timeline, so the call has to be a
    // new-style one before its events count.
    CallRecord call = newStyle(makeCall(direction, 180));
    // Events go in before the summary is made. The local record is gone afterwards, so later
    // changes are made through summary.record.
    call.events = events;
    CallSummary summary = businessSummary(call);
    summary.names = {{u"q-1"_qs, u"Support"_qs},
                     {u"m-1"_qs, u"Main"_qs},
                     {u"rg-1"_qs, u"Front desk"_qs},
                     {u"cb-1"_qs, u"Callbacks"_qs},
                     {u"cf-1"_qs, u"After hours"_qs}};
    return summary;
}

// Gives an empty string when the event produced no row. Each expected sentence in the table has
// text, so a dropped event fails the comparison instead of reading past the end of the list.
QString words(const Event &event, const QString &direction = u"inbound"_qs)
{
    const QList<Row> rows = withEvents({event}, direction).timeline();
    return rows.isEmpty() ? QString() : rows.first().words;
}

} // namespace

/// The rows of a call's timeline.
class TestTimelineWords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void onlyNewStyleRecords();
    void anAnsweredCall();
    void phasesCarryAndEnd();
    void eventWords_data();
    void eventWords();
    void dipTakesTheLegSentence();
    void phaseText_data();
    void phaseText();
};

// Covers three records without a timeline: legacy flag unset, legacy flag true, and no event list
// at all.
void TestTimelineWords::onlyNewStyleRecords()
{
    // The record holds one event that does give a row elsewhere, so an empty timeline here can
    // only come from the flag.
    CallSummary legacy = withEvents({{0, u"started"_qs, QString(), u"inbound"_qs}});
    legacy.record.legacy = std::nullopt;
    QVERIFY(legacy.timeline().isEmpty());
    legacy.record.legacy = true;
    QVERIFY(legacy.timeline().isEmpty());
    CallSummary none = withEvents({});
    // An unset list is a different state from the empty list that withEvents({}) stores, and
    // timeline() must cope with it too.
    none.record.events = std::nullopt;
    QVERIFY(none.timeline().isEmpty());
}

// Follows one call from start to end and compares entire rows, so a change to any field of a row
// shows up here.
void TestTimelineWords::anAnsweredCall()
{
    // Each phase length is the distance to the next event: 2 - 0 = 2 s, 20 - 2 = 18 s, and 200 -
    // 20 = 180 s, which reads 3:00.
    const QList<Row> rows = withEvents({{0, u"started"_qs, QString(), u"inbound"_qs},
                                        {2, u"rang"_qs, u"201"_qs, u"app"_qs},
                                        {20, u"answered"_qs, u"201"_qs, u"app"_qs},
                                        {200, u"ended"_qs, QString(), u"caller"_qs}})
                                .timeline();
    // The row at second 0 is labelled Start, not 0:00. The first and last rows name nobody, so
    // their strong text is empty, and the ended row closes the call with neither a phase nor a
    // length.
    const QList<Row> expected{
        {0, u"Start"_qs, Mark::system, u"Incoming call started"_qs, QString(), Phase::ringing, u"Rang for 2 s"_qs},
        {2, u"0:02"_qs, Mark::ring, u"Rang Ana in the app"_qs, u"Ana"_qs, Phase::ringing, u"Rang for 18 s"_qs},
        {20, u"0:20"_qs, Mark::acted, u"Answered by Ana in the app"_qs, u"Ana"_qs, Phase::talking,
         u"Talked for 3:00"_qs},
        {200, u"3:20"_qs, Mark::ended, u"Ended by the caller"_qs, QString(), std::nullopt, QString()}};
    QCOMPARE(rows, expected);
}

// Checks how a phase passes from row to row, what ends it, and how long lengths and times are
// written.
void TestTimelineWords::phasesCarryAndEnd()
{
    const QList<Row> rows = withEvents({{0, u"queue"_qs, u"q-1"_qs, QString()},
                                        {30, u"queue_full"_qs, QString(), QString()},
                                        {45, u"held"_qs, QString(), QString()},
                                        {754, u"transferred"_qs, u"user-42"_qs, u"attended"_qs},
                                        {4503, u"fax"_qs, QString(), u"sent"_qs},
                                        {4510, u"key"_qs, QString(), u"3"_qs}})
                                .timeline();
    QCOMPARE(rows.size(), 6);
    QCOMPARE(rows.at(0).words, u"Waited in the Support queue"_qs);
    QCOMPARE(rows.at(0).phaseWords, u"Waited for 30 s"_qs);
    // An unlisted kind keeps the phase; its own length only runs to the next event.
    QCOMPARE(rows.at(1).words, u"Queue full"_qs);
    QCOMPARE(rows.at(1).phase, Phase::system);
    QCOMPARE(rows.at(1).phaseWords, u"Waited for 15 s"_qs);
    QCOMPARE(rows.at(2).mark, Mark::warn);
    // The hold runs from second 45 to 754, so 709 s, which is 11 minutes and 49 seconds.
    QCOMPARE(rows.at(2).phaseWords, u"On hold for 11:49"_qs);
    QCOMPARE(rows.at(3).atWords, u"12:34"_qs);
    // No name is found for user-42, so the sentence leaves the person out and nothing is marked as
    // strong. With extension 201 the same event names Ana, as the table below shows.
    QCOMPARE(rows.at(3).words, u"Transferred after talking first"_qs);
    QCOMPARE(rows.at(3).strong, QString());
    QCOMPARE(rows.at(3).phase, Phase::talking);
    // Minutes don't roll over into hours in the time label: 4503 s is 75 * 60 + 3.
    QCOMPARE(rows.at(4).atWords, u"75:03"_qs);
    // The fax row has no phase, so it has no phase words either, although another event follows 7
    // s later.
    QCOMPARE(rows.at(4).phase, std::nullopt);
    QCOMPARE(rows.at(4).phaseWords, QString());
    // A row without a phase doesn't keep the next one from having one.
    QCOMPARE(rows.at(5).phase, Phase::ringing);
    QCOMPARE(rows.at(5).phaseWords, QString()); // the last row has no length
}

// One event per row, placed at second 0, with the sentence it must give. The two strings after the
// kind mean different things for different kinds: for parked they are the slot and the person, for
// handoff the sort of destination and its number. Many kinds have a second row with an empty or
// unlisted value to pin down the fallback sentence.
void TestTimelineWords::eventWords_data()
{
    QTest::addColumn<Event>("event");
    QTest::addColumn<QString>("direction");
    QTest::addColumn<QString>("sentence");
    const QString in = u"inbound"_qs;
    // The direction comes last so that rows can leave it out; an empty one stands for inbound.
    // Only the company number rows pass another.
    const auto row = [&](const char *name, const Event &event, const QString &sentence, const QString &direction = {}) {
        // Values must be streamed in the order the columns were added, event, direction, sentence,
        // which isn't the order of the lambda's parameters.
        QTest::newRow(name) << event << (direction.isEmpty() ? in : direction) << sentence;
    };
    row("started, other", {0, u"started"_qs, QString(), u"fax"_qs}, u"Call started"_qs);
    // Without a person the device is left out as well, even though it is a known one.
    row("rang, nobody named", {0, u"rang"_qs, QString(), u"app"_qs}, u"Rang"_qs);
    row("rang a desk phone", {0, u"rang"_qs, u"202"_qs, u"desk"_qs}, u"Rang Bo on the desk phone"_qs);
    // Ten digits that match no person are written as a formatted phone number. The forwarded row
    // further down expects the same form from a number with its country code.
    row("answered in the browser", {0, u"answered"_qs, u"4805550123"_qs, u"browser"_qs},
        u"Answered by (480) 555-0123 in the browser"_qs);
    // An unlisted device adds nothing to the sentence, and an extension without a name is shown as
    // its bare number.
    row("answered, unknown device", {0, u"answered"_qs, u"204"_qs, u"watch"_qs}, u"Answered by 204"_qs);
    row("resumed", {0, u"resumed"_qs, QString(), QString()}, u"Taken off hold"_qs);
    row("parked by someone", {0, u"parked"_qs, u"3"_qs, u"201"_qs}, u"Parked in slot 3 by Ana"_qs);
    row("parked", {0, u"parked"_qs, u"3"_qs, QString()}, u"Parked in slot 3"_qs);
    row("picked up", {0, u"picked_up"_qs, u"202"_qs, QString()}, u"Picked up from park by Bo"_qs);
    // In an attended transfer the first string is the person who passed the call on. In the blind
    // transfers below it is where the call went.
    row("attended transfer by a number", {0, u"transferred"_qs, u"201"_qs, u"attended"_qs},
        u"Ana transferred the call after talking first"_qs);
    row("transfer to nobody named", {0, u"transferred"_qs, QString(), u"blind"_qs},
        u"Transferred to another number"_qs);
    row("transfer", {0, u"transferred"_qs, u"202"_qs, u"blind"_qs}, u"Transferred to Bo"_qs);
    row("joined", {0, u"joined"_qs, QString(), u"201"_qs}, u"Joined with the call with Ana"_qs);
    row("joined another call", {0, u"joined"_qs, QString(), QString()}, u"Joined with another call"_qs);
    // The kind is the same as in the next row; the id alone makes this a page and not a conference
    // call.
    row("page", {0, u"conference"_qs, u"page-7"_qs, QString()}, u"The page started"_qs);
    row("conference", {0, u"conference"_qs, u"room-1"_qs, QString()}, u"Joined a conference call"_qs);
    row("paging group", {0, u"page"_qs, QString(), QString()}, u"Dialed a paging group"_qs);
    // The comparison is exact, so the curly apostrophe here and the straight one in the bad key
    // row must match the produced text character for character.
    row("fax failed", {0, u"fax"_qs, QString(), u"busy"_qs}, u"The fax didn’t get through"_qs);
    row("mailbox of a line", {0, u"voicemail"_qs, u"203"_qs, QString()}, u"Went to Cy voicemail"_qs);
    // A mailbox number that belongs to no known line is shown as it is.
    row("mailbox", {0, u"voicemail"_qs, u"8001"_qs, QString()}, u"Went to mailbox 8001"_qs);
    row("message left", {0, u"voicemail_left"_qs, QString(), u"42"_qs}, u"Left a 42-second message"_qs);
    row("message", {0, u"voicemail_left"_qs, QString(), QString()}, u"Left a message"_qs);
    row("drop played", {0, u"voicemail_drop"_qs, u"Promo"_qs, u"played"_qs},
        u"Dropped “Promo” as a voicemail · it played to the end"_qs);
    // An unlisted result drops only the part after the dot; the name of the recording stays.
    row("drop, unknown result", {0, u"voicemail_drop"_qs, u"Promo"_qs, u"odd"_qs},
        u"Dropped “Promo” as a voicemail"_qs);
    // The event itself carries no name, so Sales line comes from the call. It is used for inbound
    // calls only: the outbound and local rows get the general words from the same event.
    row("company number", {0, u"number"_qs, QString(), QString()}, u"Called Sales line"_qs);
    row("company number, outbound", {0, u"number"_qs, QString(), QString()}, u"Called a company number"_qs,
        u"outbound"_qs);
    row("company number, internal", {0, u"number"_qs, QString(), QString()}, u"Called a company number"_qs,
        u"local"_qs);
    row("closed", {0, u"schedule"_qs, QString(), u"closed"_qs}, u"Outside business hours"_qs);
    row("schedule", {0, u"schedule"_qs, QString(), u"?"_qs}, u"Checked business hours"_qs);
    row("screening sent to voicemail", {0, u"screening"_qs, QString(), u"voicemail"_qs},
        u"Call screening sent it to voicemail"_qs);
    row("screening", {0, u"screening"_qs, QString(), QString()}, u"Screened"_qs);
    row("announcement", {0, u"announcement"_qs, u"a-1"_qs, QString()}, u"Heard an announcement"_qs);
    row("menu", {0, u"auto_attendant"_qs, u"m-9"_qs, QString()}, u"Reached a menu"_qs);
    row("named menu", {0, u"auto_attendant"_qs, u"m-1"_qs, QString()}, u"Reached the Main menu"_qs);
    // The values none and invalid have sentences of their own; the key row shows that another
    // value is printed as the key pressed.
    row("no key", {0, u"key"_qs, QString(), u"none"_qs}, u"Chose nothing in the menu"_qs);
    row("bad key", {0, u"key"_qs, QString(), u"invalid"_qs}, u"Pressed a key the menu doesn't have"_qs);
    row("key", {0, u"key"_qs, QString(), u"3"_qs}, u"Pressed 3"_qs);
    row("ring group", {0, u"ring_group"_qs, u"rg-1"_qs, QString()}, u"Rang the Front desk ring group"_qs);
    row("nobody in the group", {0, u"no_answer"_qs, u"rg-1"_qs, QString()},
        u"Nobody in the Front desk ring group answered"_qs);
    row("nobody", {0, u"no_answer"_qs, u"rg-9"_qs, QString()}, u"Nobody answered"_qs);
    row("queue", {0, u"queue"_qs, u"q-9"_qs, QString()}, u"Waited in a queue"_qs);
    // The queue's name and the reason for leaving vary independently: no name still gives the
    // reason, and an unlisted reason still gives the name.
    row("left the queue", {0, u"queue_exit"_qs, u"q-9"_qs, u"no_agent"_qs}, u"Left the queue: nobody was available"_qs);
    row("left the named queue", {0, u"queue_exit"_qs, u"q-1"_qs, u"no_agent"_qs},
        u"Left the Support queue: nobody was available"_qs);
    row("left the queue somehow", {0, u"queue_exit"_qs, u"q-1"_qs, u"?"_qs}, u"Left the Support queue"_qs);
    row("back from park", {0, u"park_recall"_qs, u"4"_qs, QString()}, u"Came back from park slot 4"_qs);
    row("callback list", {0, u"callback"_qs, u"cb-1"_qs, QString()}, u"Reached the Callbacks callback list"_qs);
    row("callback saved", {0, u"callback_saved"_qs, QString(), QString()}, u"Confirmed the number to call back"_qs);
    row("callback linked", {0, u"callback_requested"_qs, QString(), u"linked"_qs},
        u"Asked for a callback; one was already waiting for this number"_qs);
    row("callback asked", {0, u"callback_requested"_qs, QString(), QString()}, u"Asked for a callback"_qs);
    row("callback busy", {0, u"callback_result"_qs, QString(), u"busy"_qs}, u"Called back; the line was busy"_qs);
    row("callback deleted", {0, u"callback_result"_qs, QString(), u"deleted"_qs},
        u"Callback cancelled: its list was deleted"_qs);
    // A result that isn't listed still closes the request in words, without guessing at a cause.
    row("callback closed", {0, u"callback_result"_qs, QString(), u"?"_qs}, u"The callback request closed"_qs);
    row("callback by hand", {0, u"callback_attempt"_qs, QString(), u"manual"_qs},
        u"Started the callback, taken from Callbacks"_qs);
    row("callback offered", {0, u"callback_attempt"_qs, QString(), QString()},
        u"Started the callback the queue offered"_qs);
    // Here an unnamed extension gets Ext before its number, unlike in the answered row above,
    // which shows 204 alone.
    row("handoff to an unknown extension", {0, u"handoff"_qs, u"extension"_qs, u"204"_qs}, u"Sent to Ext 204"_qs);
    row("handoff to a named extension", {0, u"handoff"_qs, u"extension"_qs, u"202"_qs}, u"Sent to Bo"_qs);
    row("handoff to an extension named by number", {0, u"handoff"_qs, u"extension"_qs, u"205"_qs},
        u"Sent to Ext 205"_qs);
    row("handoff to voicemail", {0, u"handoff"_qs, u"voicemail"_qs, QString()}, u"Sent to voicemail"_qs);
    row("handoff to a mailbox", {0, u"handoff"_qs, u"voicemail"_qs, u"8001"_qs}, u"Sent to mailbox 8001"_qs);
    row("forwarded", {0, u"handoff"_qs, u"external"_qs, u"+14805550123"_qs}, u"Forwarded to (480) 555-0123"_qs);
    row("forwarded nowhere", {0, u"handoff"_qs, u"external"_qs, QString()}, u"Forwarded to an outside number"_qs);
    row("handoff to a conference", {0, u"handoff"_qs, u"conference"_qs, QString()}, u"Joined a conference call"_qs);
    row("handoff to a voice line", {0, u"handoff"_qs, u"openai_voice_line"_qs, QString()},
        u"Handed to an AI voice line"_qs);
    row("handoff elsewhere", {0, u"handoff"_qs, u"?"_qs, QString()}, u"Sent on"_qs);
    row("call flow", {0, u"call_flow"_qs, u"cf-9"_qs, u"open"_qs}, u"Followed a call flow that was open"_qs);
    row("named call flow", {0, u"call_flow"_qs, u"cf-1"_qs, u"closed"_qs},
        u"Followed the After hours call flow, which was closed"_qs);
    // A named person wins over the side given in the detail, so this reads Bo and not the caller.
    row("ended by someone", {0, u"ended"_qs, u"202"_qs, u"caller"_qs}, u"Ended by Bo"_qs);
    row("ended by the other side", {0, u"ended"_qs, QString(), u"callee"_qs}, u"Ended by the other side"_qs);
    row("ended", {0, u"ended"_qs, QString(), QString()}, u"Ended"_qs);
    row("turned away", {0, u"conference_turned_away"_qs, QString(), QString()},
        u"Turned away by the conference call"_qs);
    // An unlisted kind supplies its own sentence: the underscore of queue_full becomes a space and
    // the first letter a capital.
    row("unknown kind", {0, u"queue_full"_qs, QString(), QString()}, u"Queue full"_qs);
}

void TestTimelineWords::eventWords()
{
    QFETCH(Event, event);
    QFETCH(QString, direction);
    QFETCH(QString, sentence);
    QCOMPARE(words(event, direction), sentence);
}

// A dip event carries the id of a call leg. When the record's quality list has that leg with a
// worst stretch, the row tells how long it lasted and on which network; otherwise it falls back to
// a shorter sentence.
void TestTimelineWords::dipTakesTheLegSentence()
{
    // The three events cover a leg with a worst stretch, a leg without one, and a leg that has no
    // quality entry and no extension.
    CallSummary summary = withEvents({{10, u"dip"_qs, u"201"_qs, u"leg-a"_qs},
                                      {20, u"dip"_qs, u"202"_qs, u"leg-b"_qs},
                                      {30, u"dip"_qs, QString(), u"leg-c"_qs}});
    CallLegQuality dipped{
        .leg_uuid = u"leg-a"_qs, .extension = u"201"_qs, .endpoint_kind = u"app"_qs, .grade = u"poor"_qs};
    // The length is rounded to whole seconds in the sentence, so 11.5 reads as 12 s.
    dipped.worst = CallLegQuality::Worst{.at = 10, .span_s = 11.5, .network = u"cellular"_qs};
    CallLegQuality steady{
        .leg_uuid = u"leg-b"_qs, .extension = u"202"_qs, .endpoint_kind = u"app"_qs, .grade = u"good"_qs};
    // The quality list is set after the summary was made, which works because timeline() is called
    // later and reads the record then.
    summary.record.quality = QList<CallLegQuality>{dipped, steady};
    const QList<Row> rows = summary.timeline();
    QCOMPARE(rows.at(0).words, u"Ana's connection dipped for 12 s on cellular"_qs);
    QCOMPARE(rows.at(0).strong, u"Ana"_qs);
    QCOMPARE(rows.at(0).mark, Mark::warn);
    QCOMPARE(rows.at(1).words, u"Bo's connection dipped"_qs); // no worst stretch, no sentence of its own
    QCOMPARE(rows.at(2).words, u"The connection dipped"_qs);
    // None of the events before this one set a phase, so there is none to carry on.
    QCOMPARE(rows.at(2).phase, std::nullopt);
}

// Covers the change of format at one minute: 45 s is written in seconds, 60 s as 1:00, and 125 s
// as 2:05.
void TestTimelineWords::phaseText_data()
{
    QTest::addColumn<Phase>("phase");
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("text");
    // The casts are needed because QTest insists that a streamed value has exactly the column's
    // type. A length of zero gives no text at all, not even the phase's verb.
    QTest::newRow("nothing under a second") << Phase::talking << qint64(0) << QString();
    QTest::newRow("seconds") << Phase::ringing << qint64(45) << u"Rang for 45 s"_qs;
    QTest::newRow("a minute") << Phase::hold << qint64(60) << u"On hold for 1:00"_qs;
    QTest::newRow("waiting") << Phase::system << qint64(125) << u"Waited for 2:05"_qs;
}

void TestTimelineWords::phaseText()
{
    QFETCH(Phase, phase);
    QFETCH(qint64, seconds);
    QFETCH(QString, text);
    QCOMPARE(CallWords::phaseText(phase, seconds), text);
}

// The class with Q_OBJECT is declared in a .cpp file, so its .moc file has to be included after
// the class.
OSTRANE_TEST_MAIN(TestTimelineWords)
#include "tst_TimelineWords.moc"
