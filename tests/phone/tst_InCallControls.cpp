/*
 * Hands made-up call, parking and conference values to the controls' decision functions and
 * compares the words, flags and rows that come back. Most tests are table-driven: a slot ending in
 * _data fills the columns, and Qt runs the slot of the same name without that ending once for each
 * row. The parking and participant models are driven under a QAbstractItemModelTester, which makes
 * a broken model contract or change signal fail the test. Parking times are measured from one
 * fixed instant, so their results don't depend on the clock.
 */
#include "ListedCalls.h"
#include "phone/controls/ParticipantsModel.h"
#include "phone/controls/RecordWords.h"
#include "phone/park/ParkSlot.h"
#include "phone/park/ParkSlotsModel.h"
#include "phone/transfer/OtherCall.h"
#include "phone/transfer/TransferPickerState.h"
#include "support/TestRegistry.h"

#include <QAbstractItemModelTester>
#include <QTest>

using namespace ostrane;
using namespace ostrane::test;

namespace {

// Noon UTC. The times given to parkedIn end in Z too, so the differences come out the same in
// every time zone.
const QDateTime inCallNow = QDateTime::fromString(QStringLiteral("2026-12-16T12:00:00Z"), Qt::ISODate);

// Builds the call occupying a slot, with "70" put before the slot number: slot 3 is parked at 703.
// The since value stays text, which lets a row pass a time that can't be read.
ParkedCall parkedIn(int slot, std::optional<QString> name, std::optional<QString> number, std::optional<QString> since)
{
    ParkedCall call;
    call.slot = slot;
    call.number = QStringLiteral("70") + QString::number(slot);
    call.caller.name = std::move(name);
    call.caller.number = std::move(number);
    call.since = std::move(since);
    return call;
}

} // namespace

/// The decisions of the in-call controls without windows: the recording control's form, the
/// park pad's cells and typed slots, the transfer picker's other calls and status line, and
/// the participants' words.
class TestInCallControls : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void recordingForm_data();
    void recordingForm();
    void parkCells_data();
    void parkCells();
    void typedSlot_data();
    void typedSlot();
    void parkSlotsModel();
    void otherCalls();
    void statusLine_data();
    void statusLine();
    void participantWords_data();
    void participantWords();
};

// The flags are optionals because unknown differs from no: an empty one means nothing was said,
// while std::optional(false) is a definite no. The form travels as an int, and the test casts its
// result the same way.
void TestInCallControls::recordingForm_data()
{
    QTest::addColumn<bool>("shown");
    QTest::addColumn<std::optional<bool>>("recording");
    QTest::addColumn<std::optional<bool>>("paused");
    QTest::addColumn<std::optional<bool>>("canStart");
    QTest::addColumn<std::optional<bool>>("canChange");
    QTest::addColumn<std::optional<bool>>("canRestart");
    QTest::addColumn<bool>("pending");
    QTest::addColumn<int>("form");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("toggle");
    QTest::addColumn<bool>("stopAsks");
    using F = RecordWords::Form;
    const std::optional<bool> none;
    // A control that isn't shown has no form, whatever else is set.
    QTest::newRow("not shown, even pending") << false << std::optional(true) << none << none << std::optional(true)
                                             << none << true << int(F::none) << QString() << QString() << false;
    // Differs from the row above only in shown, and from "running, restart unknown" only in
    // pending. Together they fix the order: shown is decided first, then pending, and only then
    // the recording flags.
    QTest::newRow("pending beats the flags") << true << std::optional(true) << none << none << std::optional(true)
                                             << none << true << int(F::pending) << QString() << QString() << false;
    QTest::newRow("can start") << true << std::optional(false) << none << std::optional(true) << none << none << false
                               << int(F::record) << QString() << QString() << false;
    // Being able to start offers nothing once a recording runs, and without canChange there is no
    // menu either.
    QTest::newRow("running, no control") << true << std::optional(true) << none << std::optional(true) << none << none
                                         << false << int(F::none) << QString() << QString() << false;
    // An unset canRestart is not taken for a no, so stopAsks stays false. The next row, with a
    // definite false, expects true.
    QTest::newRow("running, restart unknown")
        << true << std::optional(true) << none << none << std::optional(true) << none << false << int(F::menu)
        << u"Recording"_qs << u"Pause recording"_qs << false;
    QTest::newRow("paused, cannot restart")
        << true << std::optional(true) << std::optional(true) << none << std::optional(true) << std::optional(false)
        << false << int(F::menu) << u"Paused"_qs << u"Resume recording"_qs << true;
}

void TestInCallControls::recordingForm()
{
    QFETCH(bool, shown);
    QFETCH(std::optional<bool>, recording);
    QFETCH(std::optional<bool>, paused);
    QFETCH(std::optional<bool>, canStart);
    QFETCH(std::optional<bool>, canChange);
    QFETCH(std::optional<bool>, canRestart);
    QFETCH(bool, pending);
    CallRecordingView view;
    view.shown = shown;
    view.recording = recording;
    view.paused = paused;
    view.can_start = canStart;
    view.can_change = canChange;
    view.can_restart = canRestart;
    // The pending action is "start" even for calls already recording, because the rows only vary
    // whether an action is pending at all. The third value stays empty in every row.
    const RecordWords reading =
        RecordWords::make({view, pending ? std::optional(QStringLiteral("start")) : std::nullopt, std::nullopt});
    // QTEST fetches the expected value from the named column itself, so those columns have no
    // QFETCH above. The column's type must be exactly that of the value, hence the cast.
    QTEST(int(reading.form), "form");
    QTEST(reading.title, "title");
    QTEST(reading.toggleTitle, "toggle");
    QTEST(reading.stopAsks, "stopAsks");
    // Nothing at all before the server has said anything.
    QCOMPARE(RecordWords::make({}).form, RecordWords::Form::none);
}

void TestInCallControls::parkCells_data()
{
    QTest::addColumn<std::optional<ParkedCall>>("occupant");
    QTest::addColumn<QString>("caller");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("spoken");
    QTest::newRow("free") << std::optional<ParkedCall>() << QString() << u"Free"_qs << u"Park in 703"_qs;
    // 11:59:00 to noon is 60 seconds, written 1:00. The spoken text joins the slot's number, the
    // caller and the status.
    QTest::newRow("named, a minute ago") << std::optional(
        parkedIn(3, u"Bo Chen"_qs, u"4805550123"_qs, u"2026-12-16T11:59:00Z"_qs))
                                         << u"Bo Chen"_qs << u"Parked 1:00"_qs << u"703 · Bo Chen · Parked 1:00"_qs;
    // 10:58:57 to noon is 1 hour, 1 minute and 3 seconds. Past the hour the minutes get two
    // digits, giving 1:01:03.
    QTest::newRow("no caller id, over an hour")
        << std::optional(parkedIn(3, std::nullopt, std::nullopt, u"2026-12-16T10:58:57Z"_qs)) << u"No caller ID"_qs
        << u"Parked 1:01:03"_qs << u"703 · No caller ID · Parked 1:01:03"_qs;
    // A time that can't be parsed drops only the duration; the cell still counts as occupied and
    // names its caller.
    QTest::newRow("unreadable time") << std::optional(parkedIn(3, u"Bo"_qs, std::nullopt, u"soon"_qs)) << u"Bo"_qs
                                     << u"Parked"_qs << u"703 · Bo · Parked"_qs;
}

void TestInCallControls::parkCells()
{
    QFETCH(std::optional<ParkedCall>, occupant);
    // The slot is 3 in every row. The free row has no call to take a number from, so the label 703
    // has to come from the slot itself.
    const ParkSlot cell = ParkSlot::make(3, occupant, inCallNow);
    QCOMPARE(cell.label, u"703"_qs);
    QCOMPARE(cell.occupied, occupant.has_value());
    QTEST(cell.caller, "caller");
    QTEST(cell.status, "status");
    QTEST(cell.spoken, "spoken");
}

// Here 0 means that no slot was accepted, because the test turns an empty result into 0. The rows
// are judged against six slots with slot 2 taken: 3 is accepted, 2 is occupied and 7 is past the
// end.
void TestInCallControls::typedSlot_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("slot");
    QTest::newRow("a free slot") << u"3"_qs << 3;
    QTest::newRow("the taken slot") << u"2"_qs << 0;
    QTest::newRow("beyond the account's slots") << u"7"_qs << 0;
    QTest::newRow("zero") << u"0"_qs << 0;
    QTest::newRow("a letter") << u"a"_qs << 0;
    QTest::newRow("two digits") << u"12"_qs << 0;
    QTest::newRow("nothing") << QString() << 0;
}

void TestInCallControls::typedSlot()
{
    QFETCH(QString, typed);
    // This call has no since, and its slot is taken all the same.
    const QList<ParkedCall> parked{parkedIn(2, u"Bo"_qs, std::nullopt, std::nullopt)};
    QTEST(ParkSlot::typed(typed, 6, parked).value_or(0), "slot");
}

void TestInCallControls::parkSlotsModel()
{
    ParkSlotsModel model;
    // Attached before the first setRows, so it watches the model fill, update and shrink. It is
    // declared after the model and therefore destroyed before it.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    const QList<ParkedCall> parked{parkedIn(2, u"Bo"_qs, std::nullopt, u"2026-12-16T11:59:59Z"_qs)};
    // There is one row for each slot, parked or free: nine slots with a single parked call still
    // make nine rows.
    model.setRows(ParkSlot::all(9, parked, inCallNow));
    QCOMPARE(model.rowCount(), 9);
    // Rows count from 0 and slots from 1, so row 8 is slot 9 and row 1 is the occupied slot 2.
    QCOMPARE(model.index(8).data(ParkSlotsModel::LabelRole).toString(), u"709"_qs);
    QCOMPARE(model.index(1).data(ParkSlotsModel::StatusRole).toString(), u"Parked 0:01"_qs);
    // A second later the same rows tick in place.
    model.setRows(ParkSlot::all(9, parked, inCallNow.addSecs(1)));
    QCOMPARE(model.index(1).data(ParkSlotsModel::StatusRole).toString(), u"Parked 0:02"_qs);
    // Shrinking from nine rows to four also empties slot 2, since no parked calls are passed.
    model.setRows(ParkSlot::all(4, {}, inCallNow));
    QCOMPARE(model.rowCount(), 4);
    // Four slots stand two to a row; a fifth widens the pad to three columns.
    QCOMPARE(ParkSlot::columns(4), 2);
    QCOMPARE(ParkSlot::columns(5), 3);
}

// Follows one set of calls through listFor while the picker's own call changes: first a two-party
// call, then a room, then a call placed with a code. Both hashes use the call's id as key, so "r"
// finds the room as well as its view.
void TestInCallControls::otherCalls()
{
    CallEntry ann = listedCall(u"a"_qs, u"Ann"_qs, inCallNow, 60);
    const CallEntry bob = listedCall(u"b"_qs, u"Bob"_qs, inCallNow, 30, 10);
    const CallEntry room = listedCall(u"r"_qs, u"Room call"_qs, inCallNow, 30);
    CallEntry merging = listedCall(u"m"_qs, u"Mo"_qs, inCallNow, 30);
    // The active state is copied out, changed and assigned back. The dereference relies on
    // listedCall returning an active call.
    auto active = *merging.state.as<CallState::Active>();
    active.transfer = CallState::Transfer::merging;
    merging.state = active;
    // Copied from Bob with only the id and the state changed, so it is the ringing state that
    // keeps this call off the list.
    CallEntry ringing = bob;
    ringing.id = u"g"_qs;
    ringing.state = CallState::Ringing{};
    // The rows keep this order, which the checks by position rely on.
    const QList<CallEntry> calls{ann, bob, room, merging, ringing};
    ConferenceRoom view;
    view.name = u"Weekly sync"_qs;
    const QHash<QString, QString> rooms{{u"r"_qs, u"room-9"_qs}};

    // Only the active calls without a hand-off, never the picker's own call.
    QList<OtherCall> rows = OtherCall::listFor(ann, calls, rooms, {{u"r"_qs, view}});
    // Of the five calls, Ann is the picker's own, Mo is already merging and the copy of Bob is
    // ringing. That leaves Bob in row 0 and the room in row 1.
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.at(0).status, u"On hold"_qs);
    QCOMPARE(rows.at(0).mergeTitle, u"Merge"_qs);
    // Ann and Bob are both two-party calls, so this row joins; the room's row below does not.
    QVERIFY(rows.at(0).joins);
    QVERIFY(!rows.at(0).last);
    QCOMPARE(rows.at(1).title, u"Weekly sync"_qs);
    QCOMPARE(rows.at(1).mergeTitle, u"Merge into Weekly sync"_qs);
    QVERIFY(!rows.at(1).joins);
    QVERIFY(rows.at(1).last);

    // Without a room view the room reads "Conference call" and merges plainly.
    rows = OtherCall::listFor(ann, calls, rooms, {});
    QCOMPARE(rows.at(1).title, u"Conference call"_qs);
    QCOMPARE(rows.at(1).mergeTitle, u"Merge"_qs);

    // The picker's own call is a room: a two-party call offers nothing.
    rows = OtherCall::listFor(room, calls, rooms, {});
    // With the room as the picker's own call, Ann is no longer left out and comes first.
    QCOMPARE(rows.at(0).id, u"a"_qs);
    QVERIFY(rows.at(0).mergeTitle.isEmpty());
    QVERIFY(!rows.at(0).joins);

    // A call placed with a conference code merges with nothing, but still joins.
    auto coded = *ann.state.as<CallState::Active>();
    // The call is made outgoing as well as given the code, so it counts as one placed to that
    // number.
    coded.incoming = false;
    coded.to = u"*26123"_qs;
    ann.state = coded;
    // The list still holds the copy of Ann made when it was built, so the code reaches listFor
    // only through the first argument.
    rows = OtherCall::listFor(ann, calls, rooms, {});
    QVERIFY(rows.at(0).mergeTitle.isEmpty());
    QVERIFY(rows.at(0).joins);
    QVERIFY(rows.at(1).mergeTitle.isEmpty());
}

// The rows fix the order of the decision: any target leaves the line empty even while loading,
// then loading is named, and only then does the query matter.
void TestInCallControls::statusLine_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("loading");
    QTest::addColumn<bool>("anyTarget");
    QTest::addColumn<QString>("line");
    QTest::newRow("targets") << QString() << true << true << QString();
    QTest::newRow("loading") << QString() << true << false << u"Finding people…"_qs;
    // The spaces around the query are dropped before it is quoted, so "  zz " appears as “zz”.
    QTest::newRow("no match, trimmed") << u"  zz "_qs << false << false
                                       << u"Nothing matches “zz”. Type a whole number to call it."_qs;
    // Three spaces trim to nothing, so this reads as no query rather than as one without a match.
    QTest::newRow("blank") << u"   "_qs << false << false << u"Type a number to transfer to."_qs;
}

void TestInCallControls::statusLine()
{
    QFETCH(QString, query);
    QFETCH(bool, loading);
    QFETCH(bool, anyTarget);
    QTEST(TransferPickerState::statusFor(query, loading, anyTarget), "line");
}

// On hold comes before muted and muted before talking. The first two members each have two of
// these flags set, so a changed order would fail a row.
void TestInCallControls::participantWords_data()
{
    QTest::addColumn<ConferenceMember>("member");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("number");
    // Designated initialisers must follow the order in which the struct declares its fields; those
    // left out keep their defaults.
    ConferenceMember heldMuted{.id = 12, .name = u"Bo"_qs, .number = u"4805550123"_qs, .muted = true, .on_hold = true};
    // Without a name the number line is empty, although the number is known.
    ConferenceMember mutedTalking{
        .id = 3, .name = std::nullopt, .number = u"4805550123"_qs, .talking = true, .muted = true};
    // Your own row leaves the number line empty too, even with both a name and a number.
    ConferenceMember you{.id = 1, .name = u"Ann"_qs, .number = u"204"_qs, .talking = true, .you = true};
    QTest::newRow("on hold beats muted") << heldMuted << u"on hold"_qs << u"(480) 555-0123"_qs;
    QTest::newRow("muted beats talking, no name") << mutedTalking << u"muted"_qs << QString();
    QTest::newRow("you") << you << u"talking"_qs << QString();
}

void TestInCallControls::participantWords()
{
    QFETCH(ConferenceMember, member);
    QTEST(ParticipantRowData::stateWord(member), "state");
    QTEST(ParticipantRowData::numberLine(member), "number");
    ParticipantsModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setMembers({member});
    // The role gives the id as text, while member() below looks it up as a number.
    QCOMPARE(model.index(0).data(ParticipantsModel::MemberIdRole).toString(), QString::number(member.id));
    QCOMPARE(model.member(member.id), std::optional(member));
    // Emptying the model lets the tester check the removal as well.
    model.setMembers({});
    QCOMPARE(model.rowCount(), 0);
}

// The moc file is included below because the Q_OBJECT class is declared in this source file and
// not in a header.
OSTRANE_TEST_MAIN(TestInCallControls)
#include "tst_InCallControls.moc"
