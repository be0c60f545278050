/*
 * Checks the texts and switches worked out from call states for the dock's held rows, the call bar
 * and the incoming panel, with no window or server. Small builders make calls, rooms and recording
 * views, with times counted back from one fixed moment that is also passed to the code under test,
 * so durations come out the same on each run. The table-driven tests pair such a state with the
 * expected strings and flags, packed into lists whose order is given where the column is added. A
 * new field must therefore go in the same place in the column, in each row and in the comparison.
 */
#include "phone/dock/CallDockWords.h"
#include "phone/dock/HeldLine.h"
#include "phone/incoming/IncomingWords.h"
#include "support/TestRegistry.h"

#include <QTest>

using namespace ostrane;

namespace {

// Stands in for the clock. An expected "1:05" holds only because both the call's times and the
// reading use this value.
const QDateTime now = QDateTime::fromString(QStringLiteral("2026-03-02T10:00:00Z"), Qt::ISODate);

// A call with nothing but an id, a state and a name. The party's detail stays empty, so rows that
// expect one must set it themselves.
CallEntry call(QString id, CallState state, QString name = QStringLiteral("Ana Lima"))
{
    CallEntry entry;
    entry.id = std::move(id);
    entry.state = std::move(state);
    entry.party.name = std::move(name);
    return entry;
}

// A held call named after its id. With 62 seconds the hold began at 09:58:58, which reads as
// "1:02"; without a value heldAt stays unset. The answer time is a fixed ten minutes back, so a
// text that used it instead of the hold time would show.
CallEntry held(const QString &id, std::optional<int> secondsAgo,
               std::optional<CallState::Transfer> transfer = std::nullopt)
{
    CallState::Active active;
    active.callId = id;
    active.answeredAt = now.addSecs(-600);
    active.held = true;
    active.transfer = transfer;
    CallEntry entry = call(id, active, QStringLiteral("Caller ") + id);
    if (secondsAgo)
        entry.heldAt = now.addSecs(-*secondsAgo);
    return entry;
}

// Differs from call() just in the name. Nothing marks the call as current: that has to follow from
// the calls' states and their order in the list.
CallEntry current(QString id, CallState state)
{
    return call(std::move(id), std::move(state), QStringLiteral("Bo Chen"));
}

// An answered call that has been going for this many seconds: 65 gives the "1:05" in the tables
// below.
CallState activeFor(int seconds)
{
    CallState::Active active;
    active.answeredAt = now.addSecs(-seconds);
    return active;
}

// A room with the user as its first member. The other members are neither the user nor able to end
// the conference by leaving, and none has a name until a test sets one.
ConferenceRoom room(std::optional<QString> name, int members, bool locked, bool endsWithMe)
{
    ConferenceRoom view;
    view.id = QStringLiteral("r-1");
    view.name = std::move(name);
    view.locked = locked;
    for (int i = 0; i < members; ++i) {
        ConferenceMember member;
        member.id = i;
        member.you = i == 0;
        member.ends_conference = i == 0 && endsWithMe;
        view.members.append(member);
    }
    return view;
}

} // namespace

/// What the dock's rows, the call bar and the incoming panel say about the calls.
class TestDockWords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void heldCallsOldestHoldFirst();
    // Qt Test pairs the two by name: it runs the function ending in _data first, then the test
    // once for each row that it added.
    void heldLine_data();
    void heldLine();
    void callBar_data();
    void callBar();
    void callBarRecordingAndServiceWords_data();
    void callBarRecordingAndServiceWords();
    void callBarControls_data();
    void callBarControls();
    void incomingWords();
    void roomMembersFirstThree();
};

void TestDockWords::heldCallsOldestHoldFirst()
{
    // Covers the edge cases of the order. "c" has no hold time and comes first; "b" and "d" share
    // the same time and keep their order in the list; "a" was held last and ends the list. "live"
    // is not held and is left out.
    const CallList::Entries calls{held(QStringLiteral("a"), 10), current(QStringLiteral("live"), activeFor(5)),
                                  held(QStringLiteral("b"), 30), held(QStringLiteral("c"), std::nullopt),
                                  held(QStringLiteral("d"), 30)};
    QStringList order;
    for (const CallEntry &entry : HeldLine::ordered(calls))
        order << entry.id;
    QCOMPARE(order, (QStringList{QStringLiteral("c"), QStringLiteral("b"), QStringLiteral("d"), QStringLiteral("a")}));
}

void TestDockWords::heldLine_data()
{
    QTest::addColumn<CallList::Entries>("calls");
    QTest::addColumn<bool>("inRoom");
    QTest::addColumn<QStringList>("expected"); // title, status, switch title ("-" when not offered), switchable
    QTest::addColumn<bool>("warning");
    QTest::addColumn<QStringList>("onScreen"); // the call screen's row: title, status, Swap enabled

    // Booleans are written as words so that they fit in one string list with the texts, and a
    // failure shows them together.
    const QString yes = QStringLiteral("yes");
    const QString no = QStringLiteral("no");
    const QString caller = QStringLiteral("Caller h");
    // With no other call there is nothing to swap with, so the dock offers Resume. What the caller
    // hears adds the remark about hold music after the time, in the dock and on the call screen
    // alike.
    CallEntry silent = held(QStringLiteral("h"), 5);
    silent.callerHears = QStringLiteral("silence");
    QTest::newRow("no hold music, nothing current")
        << CallList::Entries{silent} << false
        << QStringList{caller, QStringLiteral("On hold · 0:05 · no hold music on this node"), QStringLiteral("Resume"),
                       yes}
        << false << QStringList{caller, QStringLiteral("On hold · 0:05 · no hold music on this node"), yes};
    // The same held call now has an active call beside it, which turns Resume into Swap.
    QTest::newRow("another call active: swap")
        << CallList::Entries{held(QStringLiteral("h"), 62), current(QStringLiteral("c"), activeFor(3))} << false
        << QStringList{caller, QStringLiteral("On hold · 1:02"), QStringLiteral("Swap"), yes} << false
        << QStringList{caller, QStringLiteral("On hold · 1:02"), yes};
    // Swapping would have to put the other call on hold, and one that is still dialing can't be.
    // The switch stays visible but disabled.
    CallState::Dialing dialing;
    QTest::newRow("current still connecting: swap disabled")
        << CallList::Entries{held(QStringLiteral("h"), 1), current(QStringLiteral("c"), dialing)} << false
        << QStringList{caller, QStringLiteral("On hold · 0:01"), QStringLiteral("Swap"), no} << false
        << QStringList{caller, QStringLiteral("On hold · 0:01"), no};
    // The link is consultFor, which names the held call's id. The dock then tells whom the caller
    // will be transferred to and hides the switch, though canSwitch stays true. The call screen
    // keeps the plain hold time.
    CallEntry consult = current(QStringLiteral("c"), activeFor(3));
    consult.consultFor = QStringLiteral("h");
    QTest::newRow("consultation open for it: no switch")
        << CallList::Entries{held(QStringLiteral("h"), 1), consult} << false
        << QStringList{caller, QStringLiteral("On hold · waiting to be transferred to Bo Chen"), QStringLiteral("-"),
                       yes}
        << false << QStringList{caller, QStringLiteral("On hold · 0:01"), yes};
    // A transfer under way replaces the hold time in both places, and the call can't be switched
    // to.
    QTest::newRow("transfer on its way")
        << CallList::Entries{held(QStringLiteral("h"), 1, CallState::Transfer::pending)} << false
        << QStringList{caller, QStringLiteral("Transferring…"), QStringLiteral("-"), no} << false
        << QStringList{caller, QStringLiteral("Transferring…"), no};
    // The one row in this table that expects the warning flag.
    QTest::newRow("transfer did not go through")
        << CallList::Entries{held(QStringLiteral("h"), 1, CallState::Transfer::unconfirmed)} << false
        << QStringList{caller, QStringLiteral("The transfer didn't go through."), QStringLiteral("-"), no} << true
        << QStringList{caller, QStringLiteral("The transfer didn't go through."), no};
    QTest::newRow("merging") << CallList::Entries{held(QStringLiteral("h"), 1, CallState::Transfer::merging)} << false
                             << QStringList{caller, QStringLiteral("Merging…"), QStringLiteral("-"), no} << false
                             << QStringList{caller, QStringLiteral("Merging…"), no};
    // 3725 seconds are 1 hour, 2 minutes and 5 seconds, so the time gains an hours field:
    // "1:02:05". Unlike the other transfer states above, this one leaves the hold time in place,
    // but it blocks switching just as they do.
    CallEntry hourLong = held(QStringLiteral("h"), 3725, CallState::Transfer::dropping);
    QTest::newRow("dropping to voicemail keeps the hold time on the screen")
        << CallList::Entries{hourLong} << false
        << QStringList{caller, QStringLiteral("On hold · 1:02:05"), QStringLiteral("-"), no} << false
        << QStringList{caller, QStringLiteral("On hold · 1:02:05"), no};
    // In the dock a held call that belongs to a room speaks for the room: "Away" and "Back" in
    // place of "On hold" and "Resume". The call screen's reading isn't given the rooms and goes on
    // naming the caller.
    QTest::newRow("room without a name, nothing current: back")
        << CallList::Entries{held(QStringLiteral("h"), 62)} << true
        << QStringList{QStringLiteral("Conference call"), QStringLiteral("Away · 1:02"), QStringLiteral("Back"), yes}
        << false << QStringList{caller, QStringLiteral("On hold · 1:02"), yes};
    QTest::newRow("room with another call current: swap")
        << CallList::Entries{held(QStringLiteral("h"), 62), current(QStringLiteral("c"), activeFor(3))} << true
        << QStringList{QStringLiteral("Conference call"), QStringLiteral("Away · 1:02"), QStringLiteral("Swap"), yes}
        << false << QStringList{caller, QStringLiteral("On hold · 1:02"), yes};
}

void TestDockWords::heldLine()
{
    // QFETCH looks a column up by the variable's name and type, so both must match its addColumn
    // line.
    QFETCH(CallList::Entries, calls);
    QFETCH(bool, inRoom);
    QFETCH(QStringList, expected);
    QFETCH(bool, warning);
    QFETCH(QStringList, onScreen);

    // Maps a call's id to its room's id. The key is fixed, so a row that sets inRoom must give its
    // held call the id "h".
    QHash<QString, QString> rooms;
    if (inRoom)
        rooms.insert(QStringLiteral("h"), QStringLiteral("r-1"));
    // The held call under test must come first in a row's list; any calls after it are there for
    // their effect on it.
    const HeldLine line = HeldLine::make(calls.constFirst(), calls, rooms, {}, now);
    // The switch title is compared only when the switch is shown, with "-" in its place otherwise.
    // canSwitch is compared in both cases, as the two flags can differ.
    QCOMPARE((QStringList{line.title, line.status, line.showsSwitch ? line.switchTitle : QStringLiteral("-"),
                          line.canSwitch ? QStringLiteral("yes") : QStringLiteral("no")}),
             expected);
    QCOMPARE(line.warning, warning);
    QCOMPARE(line.inRoom, inRoom);

    // The call screen's row of the same call: only Swap, and no words of the dock's own.
    const HeldLine screen = HeldLine::onCallScreen(calls.constFirst(), calls, now);
    QCOMPARE(
        (QStringList{screen.title, screen.status, screen.canSwitch ? QStringLiteral("yes") : QStringLiteral("no")}),
        onScreen);
    // Holds for each row of the table, even where the dock says "Resume" or shows no switch at
    // all.
    QCOMPARE(screen.switchTitle, QStringLiteral("Swap"));
    QVERIFY(screen.showsSwitch);
}

void TestDockWords::callBar_data()
{
    QTest::addColumn<CallEntry>("entry");
    QTest::addColumn<CallDockWords::Inputs>("inputs");
    QTest::addColumn<QStringList>("expected"); // title, detail, status, spoken
    QTest::addColumn<QList<bool>>("flags"); // warning, in room, finished, call again

    // The running time belongs to the status alone. The spoken text says just "Connected", so it
    // doesn't change from second to second.
    CallEntry active = call(QStringLiteral("c"), activeFor(65));
    active.party.detail = QStringLiteral("(480) 555-0123");
    QTest::newRow("active") << active << CallDockWords::Inputs{}
                            << QStringList{QStringLiteral("Ana Lima"), QStringLiteral("(480) 555-0123"),
                                           QStringLiteral("1:05"), QStringLiteral("Connected")}
                            << QList<bool>{false, false, false, false};
    // Muting sets the warning flag. The status joins its parts with a dot, the spoken text with a
    // comma and a small letter.
    CallEntry muted = active;
    muted.muted = true;
    QTest::newRow("muted") << muted << CallDockWords::Inputs{}
                           << QStringList{QStringLiteral("Ana Lima"), QStringLiteral("(480) 555-0123"),
                                          QStringLiteral("1:05 · Muted"), QStringLiteral("Connected, muted")}
                           << QList<bool>{true, false, false, false};
    // The park text takes the place of both the time and "Connected", and isn't a warning.
    QTest::newRow("parked: the park text, plain")
        << active << CallDockWords::Inputs{.parked = QStringLiteral("Parked on 701")}
        << QStringList{QStringLiteral("Ana Lima"), QStringLiteral("(480) 555-0123"), QStringLiteral("Parked on 701"),
                       QStringLiteral("Parked on 701")}
        << QList<bool>{false, false, false, false};
    // The failure's own message serves as status and spoken text. The call counts as finished, yet
    // calling again isn't offered.
    CallState::Failed failed;
    failed.message = QStringLiteral("The line is busy.");
    QTest::newRow("failed") << call(QStringLiteral("c"), failed) << CallDockWords::Inputs{}
                            << QStringList{QStringLiteral("Ana Lima"), QString(), QStringLiteral("The line is busy."),
                                           QStringLiteral("The line is busy.")}
                            << QList<bool>{true, false, true, false};
    // The room's id alone is enough to switch the title and drop the caller's number. The
    // participant count has to wait for the room's view.
    QTest::newRow("room before its view") << active << CallDockWords::Inputs{.room = QStringLiteral("r-1")}
                                          << QStringList{QStringLiteral("Conference call"), QString(),
                                                         QStringLiteral("1:05"), QStringLiteral("Connected")}
                                          << QList<bool>{false, true, false, false};
    // The count includes the user: three members give "3 participants".
    QTest::newRow("room of three, locked")
        << active
        << CallDockWords::Inputs{.room = QStringLiteral("r-1"), .roomView = room(std::nullopt, 3, true, false)}
        << QStringList{QStringLiteral("Conference call"), QStringLiteral("3 participants · Locked"),
                       QStringLiteral("1:05"), QStringLiteral("Connected")}
        << QList<bool>{false, true, false, false};
    // No answer time is set, which is what makes the call unanswered. The inputs still carry the
    // room "Sales", but an ended call goes back to the caller's name, and here it may be called
    // again.
    CallState::Ending ending;
    ending.by = CallState::EndedBy::them;
    ending.endedAt = now;
    QTest::newRow("outgoing, unanswered, ended by them: no longer in the room")
        << call(QStringLiteral("c"), ending)
        << CallDockWords::Inputs{.room = QStringLiteral("r-1"),
                                 .roomView = room(QStringLiteral("Sales"), 3, false, false)}
        << QStringList{QStringLiteral("Ana Lima"), QString(), QStringLiteral("Call ended"),
                       QStringLiteral("Call ended")}
        << QList<bool>{false, false, true, true};
}

void TestDockWords::callBar()
{
    QFETCH(CallEntry, entry);
    QFETCH(CallDockWords::Inputs, inputs);
    QFETCH(QStringList, expected);
    QFETCH(QList<bool>, flags);

    const CallDockWords reading = CallDockWords::make(entry, inputs, now);
    QCOMPARE((QStringList{reading.title, reading.detail, reading.status, reading.spoken}), expected);
    QCOMPARE((QList<bool>{reading.warning, reading.inRoom, reading.finished, reading.callAgain}), flags);
}

namespace {

// The two optional values can be unset, which is not the same input as false; the first row below
// relies on this.
CallRecordingView recordingView(bool shown, bool recording, std::optional<bool> paused, std::optional<bool> canChange)
{
    CallRecordingView view;
    view.shown = shown;
    view.recording = recording;
    view.paused = paused;
    view.can_change = canChange;
    return view;
}

} // namespace

void TestDockWords::callBarRecordingAndServiceWords_data()
{
    QTest::addColumn<CallEntry>("entry");
    QTest::addColumn<CallDockWords::Inputs>("inputs");
    QTest::addColumn<QStringList>("expected"); // status, spoken, service words, recording announcement

    const CallEntry active = call(QStringLiteral("c"), activeFor(65));
    // Puts the service words into the inputs of each row. Rows that expect an empty text therefore
    // show that the words are held back, and the failed call at the end that they come through.
    const auto with = [](std::optional<CallRecordingView> view, std::optional<QString> parked = std::nullopt) {
        CallDockWords::Inputs inputs;
        inputs.recording = view;
        inputs.parked = std::move(parked);
        inputs.serviceStatus = QStringLiteral("Some calls are failing.");
        return inputs;
    };
    // An unset can_change counts like false, so the label appears, and an unset paused counts as
    // still recording.
    QTest::newRow("recording the user cannot change")
        << active << with(recordingView(true, true, std::nullopt, std::nullopt))
        << QStringList{QStringLiteral("1:05 · Recording"), QStringLiteral("Connected, Recording"), QString(),
                       QString()};
    QTest::newRow("paused, can_change false")
        << active << with(recordingView(true, true, true, false))
        << QStringList{QStringLiteral("1:05 · Recording paused"), QStringLiteral("Connected, Recording paused"),
                       QString(), QString()};
    // With can_change true the user has a control that already tells the state, so the label would
    // say it twice.
    QTest::newRow("the user's own recording control: no label")
        << active << with(recordingView(true, true, false, true))
        << QStringList{QStringLiteral("1:05"), QStringLiteral("Connected"), QString(), QString()};
    // The view must be marked as shown, and in the next row as recording, before a label appears;
    // either one being false is enough to drop it.
    QTest::newRow("recording not shown: no label")
        << active << with(recordingView(false, true, false, false))
        << QStringList{QStringLiteral("1:05"), QStringLiteral("Connected"), QString(), QString()};
    QTest::newRow("not recording: no label")
        << active << with(recordingView(true, false, false, false))
        << QStringList{QStringLiteral("1:05"), QStringLiteral("Connected"), QString(), QString()};
    // The label follows whatever the status says, so it joins the park text just as it joins the
    // time.
    QTest::newRow("parked and recorded") << active
                                         << with(recordingView(true, true, false, false),
                                                 QStringLiteral("Parked on 701"))
                                         << QStringList{QStringLiteral("Parked on 701 · Recording"),
                                                        QStringLiteral("Parked on 701, Recording"), QString(),
                                                        QString()};
    // An announcement passes through as it is. With no recording view it leaves the status and the
    // spoken text alone.
    CallDockWords::Inputs said = with(std::nullopt);
    said.recordingSaid = QStringLiteral("Recording started");
    QTest::newRow("announcement") << active << said
                                  << QStringList{QStringLiteral("1:05"), QStringLiteral("Connected"), QString(),
                                                 QStringLiteral("Recording started")};
    // The same recording view gave a label on the parked call above. On a failed call it is
    // dropped, and the service words appear instead.
    CallState::Failed failed;
    failed.message = QStringLiteral("The line is busy.");
    QTest::newRow("failed: the service words, no recording label")
        << call(QStringLiteral("c"), failed) << with(recordingView(true, true, false, false))
        << QStringList{QStringLiteral("The line is busy."), QStringLiteral("The line is busy."),
                       QStringLiteral("Some calls are failing."), QString()};
}

void TestDockWords::callBarRecordingAndServiceWords()
{
    QFETCH(CallEntry, entry);
    QFETCH(CallDockWords::Inputs, inputs);
    QFETCH(QStringList, expected);
    const CallDockWords reading = CallDockWords::make(entry, inputs, now);
    QCOMPARE((QStringList{reading.status, reading.spoken, reading.serviceStatus, reading.recordingSaid}), expected);
}

void TestDockWords::callBarControls_data()
{
    QTest::addColumn<CallList::Entries>("calls"); // the bar's call last
    QTest::addColumn<CallDockWords::Inputs>("inputs");
    // can mute, shows hold, can hold, shows keypad, shows audio devices
    QTest::addColumn<QList<bool>>("controls");
    QTest::addColumn<QString>("holdTitle");

    // The rows below reuse this call, so each one differs from the first in a single respect.
    const CallEntry active = current(QStringLiteral("c"), activeFor(5));
    QTest::newRow("active and current") << CallList::Entries{active} << CallDockWords::Inputs{}
                                        << QList<bool>{true, true, true, true, true} << QStringLiteral("Hold");
    // Hold is shown but disabled while a call is being set up, so the button keeps its place.
    // Muting isn't possible yet either.
    QTest::newRow("creating") << CallList::Entries{current(QStringLiteral("c"), CallState::Creating{})}
                              << CallDockWords::Inputs{} << QList<bool>{false, true, false, true, true}
                              << QStringLiteral("Hold");
    QTest::newRow("connecting") << CallList::Entries{current(QStringLiteral("c"), CallState::Connecting{})}
                                << CallDockWords::Inputs{} << QList<bool>{false, true, false, true, true}
                                << QStringLiteral("Hold");
    // One step further than connecting: muting is possible now, holding still isn't.
    QTest::newRow("dialing: no hold yet")
        << CallList::Entries{current(QStringLiteral("c"), CallState::Dialing{})} << CallDockWords::Inputs{}
        << QList<bool>{true, true, false, true, true} << QStringLiteral("Hold");
    // The call is active and current, so the pending transfer alone is what disables Hold.
    CallState::Active transferring;
    transferring.answeredAt = now;
    transferring.transfer = CallState::Transfer::pending;
    QTest::newRow("transfer in progress")
        << CallList::Entries{current(QStringLiteral("c"), transferring)} << CallDockWords::Inputs{}
        << QList<bool>{true, true, false, true, true} << QStringLiteral("Hold");
    // Both calls are active and neither is held. The first in the list counts as current, so the
    // bar's call, which is last, can be muted but not held.
    QTest::newRow("not the current call")
        << CallList::Entries{current(QStringLiteral("front"), activeFor(1)), active} << CallDockWords::Inputs{}
        << QList<bool>{true, true, false, true, true} << QStringLiteral("Hold");
    // Hold works as before under another name, since the user leaves the room while the others
    // stay.
    QTest::newRow("in a room: Away, no keypad")
        << CallList::Entries{active} << CallDockWords::Inputs{.room = QStringLiteral("r-1")}
        << QList<bool>{true, true, true, false, true} << QStringLiteral("Away");
    // canHold stays true although the button is hidden. The two flags are worked out separately,
    // so a view must read showsHold as well.
    CallEntry consulting = active;
    consulting.consultFor = QStringLiteral("h");
    QTest::newRow("consulting: no hold, no audio devices")
        << CallList::Entries{consulting} << CallDockWords::Inputs{} << QList<bool>{true, false, true, true, false}
        << QStringLiteral("Hold");
    // Hides Hold as consulting does, but here the keypad goes and the audio devices stay.
    QTest::newRow("listening: no hold, no keypad")
        << CallList::Entries{active} << CallDockWords::Inputs{.listening = true}
        << QList<bool>{true, false, true, false, true} << QStringLiteral("Hold");
}

void TestDockWords::callBarControls()
{
    QFETCH(CallList::Entries, calls);
    QFETCH(CallDockWords::Inputs, inputs);
    QFETCH(QList<bool>, controls);
    QFETCH(QString, holdTitle);
    // The rows leave the list out of their inputs, so it is filled in here. Without it the reading
    // couldn't tell whether the bar's call is the current one.
    inputs.calls = calls;
    const CallDockWords::Controls read = CallDockWords::make(calls.constLast(), inputs, now).controls;
    QCOMPARE((QList<bool>{read.canMute, read.showsHold, read.canHold, read.showsKeypad, read.showsAudioDevices}),
             controls);
    QCOMPARE(read.holdTitle, holdTitle);
}

void TestDockWords::incomingWords()
{
    using Phase = CallBarWords::IncomingPhase;
    QCOMPARE(IncomingWords::phaseTitle(Phase::ringing), QStringLiteral("Incoming call"));
    QCOMPARE(IncomingWords::phaseTitle(Phase::connectingElsewhere), QStringLiteral("Connecting on another device"));
    QCOMPARE(IncomingWords::phaseTitle(Phase::answeredElsewhere), QStringLiteral("Answered elsewhere"));
    QCOMPARE(IncomingWords::phaseTitle(Phase::ended), QStringLiteral("Call ended"));
    // The name is preferred and the extension is used when there is none. In the last check a name
    // without a number gives no text at all, so the number is what decides whether the line
    // appears.
    QCOMPARE(IncomingWords::calling(std::nullopt, QStringLiteral("204")), QStringLiteral("Calling Ext 204"));
    QCOMPARE(IncomingWords::calling(QStringLiteral("Sales"), QStringLiteral("204")), QStringLiteral("Calling Sales"));
    QCOMPARE(IncomingWords::calling(QStringLiteral("Sales"), std::nullopt), std::nullopt);
}

void TestDockWords::roomMembersFirstThree()
{
    const CallEntry active = call(QStringLiteral("c"), activeFor(65));
    // Five members check the cut to three. The first is the user and reads "You", the second is
    // given a name, and the third has none and reads "Unknown".
    ConferenceRoom five = room(QStringLiteral("Sales"), 5, false, false);
    five.members[1].name = QStringLiteral("Bo Chen");
    const CallDockWords::Inputs inRoom{.room = QStringLiteral("r-1"), .roomView = five};
    QCOMPARE(CallDockWords::make(active, inRoom, now).members,
             (QStringList{QStringLiteral("You"), QStringLiteral("Bo Chen"), QStringLiteral("Unknown")}));
    // Before the room's members are known, and outside a room, the caller's avatar shows.
    QCOMPARE(CallDockWords::make(active, {.room = QStringLiteral("r-1")}, now).members, QStringList());
    QCOMPARE(CallDockWords::make(active, {}, now).members, QStringList());
}

// Q_OBJECT is used in this source file, so the moc output is included here, after the class it
// describes.
OSTRANE_TEST_MAIN(TestDockWords)
#include "tst_DockWords.moc"
