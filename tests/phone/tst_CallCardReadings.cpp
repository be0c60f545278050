/*
 * Checks the text and button states that the call card derives for one call. Each row supplies a
 * list of calls with the row's own call first, and CallCardLine::make() turns it into a line using
 * the other calls, the conference rooms, a listening flag and a fixed time. The test then folds
 * the line into a list of words and a list of flags and compares both with the expected ones.
 */
#include "phone/card/CallCardLine.h"
#include "support/TestRegistry.h"

#include <QTest>

using namespace ostrane;

namespace {

// A fixed moment that is both the base of each call's times and the time given to make(), so
// durations come out exact however slowly the test runs.
const QDateTime cardNow = QDateTime::fromString(QStringLiteral("2026-03-02T10:00:00Z"), Qt::ISODate);

CallEntry cardCall(QString id, CallState state, QString name)
{
    CallEntry entry;
    entry.id = std::move(id);
    entry.state = std::move(state);
    entry.party.name = std::move(name);
    return entry;
}

// The answer time is counted back from cardNow: 65 seconds reads as 1:05.
CallState cardActiveFor(int seconds, bool held = false, std::optional<CallState::Transfer> transfer = std::nullopt)
{
    CallState::Active active;
    active.answeredAt = cardNow.addSecs(-seconds);
    active.held = held;
    active.transfer = transfer;
    return active;
}

// Answered 600 seconds ago but held for a much shorter time, so a status that counted from the
// answer would show 10:00 and fail. Without secondsAgo the hold time stays unset.
CallEntry cardHeldCall(const QString &id, std::optional<int> secondsAgo)
{
    CallEntry entry = cardCall(id, cardActiveFor(600, true), QStringLiteral("Caller ") + id);
    if (secondsAgo)
        entry.heldAt = cardNow.addSecs(-*secondsAgo);
    return entry;
}

} // namespace

/// What the rows of the floating call card say and which of their buttons work.
class TestCallCardReadings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void row_data();
    void row();
};

void TestCallCardReadings::row_data()
{
    // The order matters: row() takes the first entry as the call to describe, and later entries
    // are the calls beside it.
    QTest::addColumn<CallList::Entries>("calls"); // the row's call first
    QTest::addColumn<bool>("inRoom");
    QTest::addColumn<bool>("listening");
    QTest::addColumn<QStringList>("words"); // title, status, swap title or hold title ("-" without buttons)
    // held, controls, can swap, muted, can mute, can hold
    QTest::addColumn<QList<bool>>("flags");

    // Reused below both as the row's own call and as the current call beside a held one.
    const CallEntry talking = cardCall(QStringLiteral("c"), cardActiveFor(65), QStringLiteral("Ana Lima"));
    QTest::newRow("one active call: its duration, every button")
        << CallList::Entries{talking} << false << false
        << QStringList{QStringLiteral("Ana Lima"), QStringLiteral("1:05"), QStringLiteral("Hold")}
        << QList<bool>{false, true, false, false, true, true};
    CallEntry muted = talking;
    muted.muted = true;
    QTest::newRow("muted: the muted status, Unmute")
        << CallList::Entries{muted} << false << false
        << QStringList{QStringLiteral("Ana Lima"), QStringLiteral("1:05 · Muted"), QStringLiteral("Hold")}
        << QList<bool>{false, true, false, true, true, true};
    // Connecting and dialing read the same, "Calling…", but muting becomes possible only from
    // dialing on. Both still have controls, so the Hold title is there while the button is
    // disabled.
    QTest::newRow("still connecting: no mute, no hold")
        << CallList::Entries{cardCall(QStringLiteral("c"), CallState::Connecting{}, QStringLiteral("Ana Lima"))}
        << false << false << QStringList{QStringLiteral("Ana Lima"), QStringLiteral("Calling…"), QStringLiteral("Hold")}
        << QList<bool>{false, true, false, false, false, false};
    QTest::newRow("dialing: mute, no hold")
        << CallList::Entries{cardCall(QStringLiteral("c"), CallState::Dialing{}, QStringLiteral("Ana Lima"))} << false
        << false << QStringList{QStringLiteral("Ana Lima"), QStringLiteral("Calling…"), QStringLiteral("Hold")}
        << QList<bool>{false, true, false, false, true, false};
    // The pending transfer replaces the duration in the status and blocks hold, while mute keeps
    // working.
    QTest::newRow("transfer under way: no hold")
        << CallList::Entries{cardCall(QStringLiteral("c"), cardActiveFor(65, false, CallState::Transfer::pending),
                                      QStringLiteral("Ana Lima"))}
        << false << false
        << QStringList{QStringLiteral("Ana Lima"), QStringLiteral("Transferring…"), QStringLiteral("Hold")}
        << QList<bool>{false, true, false, false, true, false};
    // Being in a room changes the words alone: the title no longer comes from the caller's name
    // and Hold becomes Away. The duration and flags match those of the plain active call.
    QTest::newRow("conference without a name: Away")
        << CallList::Entries{talking} << true << false
        << QStringList{QStringLiteral("Conference call"), QStringLiteral("1:05"), QStringLiteral("Away")}
        << QList<bool>{false, true, false, false, true, true};
    CallState::Ended ended;
    ended.endedAt = cardNow.addSecs(-2);
    // Without controls, row() reads "-" for the button whatever titles the line carries, and all
    // the other flags are false as well.
    QTest::newRow("ended but still shown: name and status, no buttons")
        << CallList::Entries{cardCall(QStringLiteral("c"), ended, QStringLiteral("Ana Lima"))} << false << false
        << QStringList{QStringLiteral("Ana Lima"), QStringLiteral("Call ended"), QStringLiteral("-")}
        << QList<bool>{false, false, false, false, false, false};
    // The same ended call as above; just the listening flag differs, and it changes the status
    // text.
    QTest::newRow("ended listen session")
        << CallList::Entries{cardCall(QStringLiteral("c"), ended, QStringLiteral("Ana Lima"))} << false << true
        << QStringList{QStringLiteral("Ana Lima"), QStringLiteral("Listening ended"), QStringLiteral("-")}
        << QList<bool>{false, false, false, false, false, false};
    CallState::Failed failed;
    failed.message = QStringLiteral("The line is busy.");
    QTest::newRow("failed: its message")
        << CallList::Entries{cardCall(QStringLiteral("c"), failed, QStringLiteral("Ana Lima"))} << false << false
        << QStringList{QStringLiteral("Ana Lima"), QStringLiteral("The line is busy."), QStringLiteral("-")}
        << QList<bool>{false, false, false, false, false, false};

    // The status counts the hold, 62 seconds as 1:02, and not the call. The active call beside it
    // makes the button Swap, and a held line offers neither mute nor hold.
    QTest::newRow("held beside an active call: Swap")
        << CallList::Entries{cardHeldCall(QStringLiteral("h"), 62), talking} << false << false
        << QStringList{QStringLiteral("Caller h"), QStringLiteral("On hold · 1:02"), QStringLiteral("Swap")}
        << QList<bool>{true, true, true, false, false, false};
    // An unknown hold time counts as zero and does not hide the time. With no other call to trade
    // places with, the button is Resume.
    QTest::newRow("held without a hold time, nothing current: Resume from 0:00")
        << CallList::Entries{cardHeldCall(QStringLiteral("h"), std::nullopt)} << false << false
        << QStringList{QStringLiteral("Caller h"), QStringLiteral("On hold · 0:00"), QStringLiteral("Resume")}
        << QList<bool>{true, true, true, false, false, false};
    // Conference wording wins over the held wording in all three texts, and the hold time becomes
    // the time away.
    QTest::newRow("held conference: Back, away time")
        << CallList::Entries{cardHeldCall(QStringLiteral("h"), 5)} << true << false
        << QStringList{QStringLiteral("Conference call"), QStringLiteral("Away · 0:05"), QStringLiteral("Back")}
        << QList<bool>{true, true, true, false, false, false};
    // The title is still Swap because there is a current call, but canSwap is false as that call
    // has not been answered yet.
    QTest::newRow("held while the current call still dials: Swap disabled")
        << CallList::Entries{cardHeldCall(QStringLiteral("h"), 5),
                             cardCall(QStringLiteral("c"), CallState::Dialing{}, QStringLiteral("Bo"))}
        << false << false
        << QStringList{QStringLiteral("Caller h"), QStringLiteral("On hold · 0:05"), QStringLiteral("Swap")}
        << QList<bool>{true, true, false, false, false, false};
}

void TestCallCardReadings::row()
{
    QFETCH(CallList::Entries, calls);
    QFETCH(bool, inRoom);
    QFETCH(bool, listening);
    QFETCH(QStringList, words);
    QFETCH(QList<bool>, flags);

    // A reference into calls, the same list that is passed to make() below, so the line is made
    // for an entry of that list.
    const CallEntry &entry = calls.constFirst();
    QHash<QString, QString> rooms;
    // Rooms are keyed by call id, so the entry puts this one call in a conference and leaves the
    // calls beside it out.
    if (inRoom)
        rooms.insert(entry.id, QStringLiteral("r-1"));
    const CallCardLine line = CallCardLine::make(entry, calls, rooms, {}, listening, cardNow);
    // Reduces the two possible buttons to the one that applies: a held line gives its swap title,
    // any other line its hold title, and a line without controls gives "-".
    const QString button = !line.controls ? QStringLiteral("-") : line.held ? line.swapTitle : line.holdTitle;
    QCOMPARE((QStringList{line.title, line.status, button}), words);
    // The order here must match the flags column: held, controls, can swap, muted, can mute, can
    // hold.
    QCOMPARE((QList<bool>{line.held, line.controls, line.canSwap, line.muted, line.canMute, line.canHold}), flags);
    QCOMPARE(line.inRoom, inRoom);
}

OSTRANE_TEST_MAIN(TestCallCardReadings)
#include "tst_CallCardReadings.moc"
