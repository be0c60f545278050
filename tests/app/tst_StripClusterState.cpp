/*
 * Feeds held stores and a coordinator fixture into the status strip and the parked-calls list,
 * then reads back the words, flags and rows they derive. Actions are checked from the other side,
 * by what the store recorded, the toast on show or the order of signals. Several tests repeat a
 * call that must do nothing before the one that must work, so a missing guard shows up as an extra
 * entry. The list tests also pin how the model announces changes, because a view keeps its rows
 * only if they are updated in place.
 */
#include "WindowSources.h"
#include "app/strip/ParkedListModel.h"
#include "app/strip/StripClusterState.h"
#include "coordinator/registration/Registration.h"
#include "support/TestRegistry.h"
#include "support/coordinator/CoordinatorFixture.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

using namespace ostrane;
using namespace ostrane::test;

namespace {

// Only the calling expiry varies. The other expiry is fixed in 2099, so it cannot be what makes a
// row count as expired.
CallingDeviceRecord device(QString expiresAt)
{
    CallingDeviceRecord record;
    record.id = QUuid::createUuid();
    record.expires_at = std::move(expiresAt);
    record.quorvel_expires_at = u"2099-01-01T00:00:00Z"_qs;
    record.line_id = u"L1"_qs;
    return record;
}

// An absent name, number, time or parker stays absent in the call, which lets a test see how the
// row's wording copes without it.
ParkedCall parked(QString number, std::optional<QString> name, std::optional<QString> callerNumber,
                  std::optional<QString> since = std::nullopt, std::optional<QString> parker = std::nullopt)
{
    ParkedCall call;
    // Taken from the last digit, so "703" gives slot 3. It must be read before the next line moves
    // the number away, and the number must not be empty.
    call.slot = number.back().digitValue();
    call.number = std::move(number);
    call.caller = {std::move(name), std::move(callerNumber)};
    if (parker)
        call.parked_by = ParkedCall::Parker{u"201"_qs, *parker};
    call.since = std::move(since);
    return call;
}

// The id is the same each time; the status and the two administrator settings are what the tests
// vary.
OwnAgentRecord agent(AgentStatus status, bool breaks, bool always)
{
    OwnAgentRecord record;
    record.id = u"a1"_qs;
    record.status = status;
    record.allow_breaks = breaks;
    record.always_available = always;
    return record;
}

} // namespace

/// The status strip's pills and the parked list, over a real coordinator and stand-in stores.
class TestStripClusterState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void callingTrouble_data();
    void callingTrouble();
    void parkedPillCountsAndStaysWhileOpen();
    void doNotDisturbTurnsOffOnce();
    void queueStatus_data();
    void queueStatus();
    void choosingAStatus();
    void parkedRowsWordTheCallsAndTick();
    void parkedRowsChangeInPlace_data();
    void parkedRowsChangeInPlace();
    void pickUpClosesFirst();
};

// An empty expiresAt stands for no device record at all, which is no trouble. Reconnecting takes
// precedence over an expired record, and a date that cannot be read, such as "soon", counts as
// past.
void TestStripClusterState::callingTrouble_data()
{
    QTest::addColumn<QString>("availability");
    QTest::addColumn<QString>("expiresAt");
    QTest::addColumn<QString>("trouble");
    QTest::newRow("reconnecting wins over expired")
        << u"reconnecting"_qs << u"2000-01-01T00:00:00Z"_qs << u"Reconnecting…"_qs;
    QTest::newRow("no record") << u"ready"_qs << QString() << QString();
    QTest::newRow("expired") << u"ready"_qs << u"2000-01-01T00:00:00Z"_qs << u"Calling needs setting up again"_qs;
    QTest::newRow("unreadable date is past") << u"unavailable"_qs << u"soon"_qs << u"Calling needs setting up again"_qs;
    QTest::newRow("valid") << u"ready"_qs << u"2099-01-01T00:00:00Z"_qs << QString();
}

void TestStripClusterState::callingTrouble()
{
    QFETCH(QString, availability);
    QFETCH(QString, expiresAt);
    QFETCH(QString, trouble);
    CoordinatorFixture calls;
    // A word other than "reconnecting" or "ready" ends up as unavailable, so a misspelt
    // availability in a new row would pass through here unnoticed.
    calls.coordinator->setAvailabilityValue(availability == u"reconnecting"_qs ? IncomingAvailability::reconnecting
                                                : availability == u"ready"_qs  ? IncomingAvailability::ready
                                                                               : IncomingAvailability::unavailable);
    if (!expiresAt.isEmpty())
        calls.coordinator->registration().setDevice(device(expiresAt));
    // The strip is attached after the coordinator has its state, so trouble() has to be right from
    // the start and not only after a change signal.
    StripClusterState strip;
    strip.setCoordinator(calls.coordinator.get());
    QCOMPARE(strip.trouble(), trouble);

    MacShell shell;
    // Starts in another section so that the move to the phone section can be seen.
    shell.setSection(MacShell::Section::team);
    strip.setShell(&shell);
    strip.openPhone();
    QCOMPARE(shell.section(), MacShell::Section::phone);
}

// The pill is shown while there are parked calls or while its popover is open. The steps go from
// no store to an empty one, then one call, three calls, and none with the popover open.
void TestStripClusterState::parkedPillCountsAndStaysWhileOpen()
{
    HeldParkedCalls store;
    StripClusterState strip;
    QVERIFY(!strip.parkedShown()); // no store yet: nothing
    strip.setParked(&store);
    QVERIFY(!strip.parkedShown());
    store.setRows({parked(u"701"_qs, u"Dana"_qs, std::nullopt)});
    QVERIFY(strip.parkedShown());
    QCOMPARE(strip.parkedWords(), u"1 parked"_qs);
    store.setRows({parked(u"701"_qs, {}, {}), parked(u"702"_qs, {}, {}), parked(u"703"_qs, {}, {})});
    QCOMPARE(strip.parkedWords(), u"3 parked"_qs);

    strip.toggleParked();
    QVERIFY(strip.showingParked());
    store.setRows({}); // picked up elsewhere while open: the pill stays until the popover closes
    QVERIFY(strip.parkedShown());
    // With no calls left the words drop the number: "Parked", not "0 parked".
    QCOMPARE(strip.parkedWords(), u"Parked"_qs);
    // This second toggle closes the popover, and with no calls left nothing keeps the pill on
    // show.
    strip.toggleParked();
    QVERIFY(!strip.parkedShown());
}

void TestStripClusterState::doNotDisturbTurnsOffOnce()
{
    // Holds no line yet, which must read as do not disturb being off.
    HeldOwnLine line;
    MacToasts toasts;
    StripClusterState strip;
    strip.setLine(&line);
    strip.setToasts(&toasts);
    QVERIFY(!strip.dndShown());
    PhoneLine held;
    held.dnd = true;
    line.setLine(held);
    QVERIFY(strip.dndShown());

    line.setSaving(true);
    QVERIFY(!strip.dndEnabled());
    strip.turnDoNotDisturbOff(); // a save in progress: no second one
    QVERIFY(line.sent.isEmpty());

    line.setSaving(false);
    strip.turnDoNotDisturbOff();
    // The change is finished on the event loop, so the pill goes some time after the call returns.
    QTRY_VERIFY(!strip.dndShown());
    // Exactly one request, holding dnd alone, so the line's other settings are not sent along. The
    // call made during the save must not have been queued for later.
    QCOMPARE(line.sent, (QList<JSONObject>{{{u"dnd"_qs, JSONValue(false)}}}));
    QCOMPARE(toasts.current()->message, u"Do not disturb is off."_qs);
    QVERIFY(!toasts.current()->isError);
}

// The two settings act differently. Without breaks the control stays enabled, but the break choice
// is disabled and a note says why; an agent kept available has the whole control disabled, with
// the reason in the help text and the break choice itself left unmarked.
void TestStripClusterState::queueStatus_data()
{
    QTest::addColumn<bool>("breaks");
    QTest::addColumn<bool>("always");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("help");
    QTest::addColumn<QString>("note");
    QTest::addColumn<bool>("breakChoosable");
    const QString breaksOff = u"Breaks aren't turned on for you. Ask your administrator."_qs;
    QTest::newRow("breaks allowed") << true << false << true << u"Queue status"_qs << QString() << true;
    QTest::newRow("no breaks") << false << false << true << u"Queue status"_qs << breaksOff << false;
    QTest::newRow("kept available") << true << true << false << u"Your administrator keeps you available."_qs
                                    << QString() << true;
}

void TestStripClusterState::queueStatus()
{
    QFETCH(bool, breaks);
    QFETCH(bool, always);
    QFETCH(bool, enabled);
    QFETCH(QString, help);
    QFETCH(QString, note);
    QFETCH(bool, breakChoosable);
    HeldOwnAgent store;
    StripClusterState strip;
    strip.setAgent(&store);
    QVERIFY(!strip.agentShown()); // not a queue agent
    // On break in each row, even where breaks are not allowed: the title shows the status that is
    // held, not the ones that may be chosen.
    store.setAgent(agent(AgentStatus::onBreak, breaks, always));
    QVERIFY(strip.agentShown());
    QCOMPARE(strip.agentTitle(), u"On break"_qs);
    QCOMPARE(strip.agentEnabled(), enabled);
    QCOMPARE(strip.alwaysAvailable(), always);
    QCOMPARE(strip.agentHelp(), help);
    QCOMPARE(strip.agentNote(), note);
    // Order is part of what is checked: Available first, the break second, Logged out last.
    const QVariantList choices = strip.agentChoices();
    QCOMPARE(choices.size(), 3);
    QCOMPARE(choices.at(0).toMap().value(u"title"_qs).toString(), u"Available"_qs);
    // The map says "disabled", the opposite of the column. A map without that key would read as
    // false, that is, as choosable.
    QCOMPARE(choices.at(1).toMap().value(u"disabled"_qs).toBool(), !breakChoosable);
    QCOMPARE(choices.at(2).toMap().value(u"title"_qs).toString(), u"Logged out"_qs);
}

void TestStripClusterState::choosingAStatus()
{
    HeldOwnAgent store;
    StripClusterState strip;
    strip.setAgent(&store);
    store.setAgent(agent(AgentStatus::available, true, false));
    // chooseStatus() takes a plain int, so it has to turn away values outside the enum as well as
    // the status already held.
    strip.chooseStatus(int(AgentStatus::available)); // the held one: nothing
    strip.chooseStatus(7); // no such status
    QVERIFY(store.asked.isEmpty());
    strip.chooseStatus(int(AgentStatus::loggedOut));
    // Three calls, one request: only the real change reached the store, and it was asked for as
    // one that can be undone.
    QCOMPARE(store.asked, QList<AgentStatus>{AgentStatus::loggedOut});
    QVERIFY(store.askedUndoable);
}

void TestStripClusterState::parkedRowsWordTheCallsAndTick()
{
    HeldParkedCalls store;
    ParkedListModel list;
    // Watches the model during the whole test and reports a breach of the item model rules as a
    // test failure.
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
    list.setParked(&store);
    QCOMPARE(list.count(), 0);
    // The first call has every part filled in. The second has no caller and a time that cannot be
    // read, to show the fallbacks.
    store.setRows({parked(u"701"_qs, u"Dana Ruiz"_qs, u"+14805550111"_qs, u"2026-12-16T10:00:00Z"_qs, u"Rita"_qs),
                   parked(u"702"_qs, std::nullopt, std::nullopt, u"not a time"_qs)});
    QCOMPARE(list.count(), 2);
    // Fixes the clock at 10:01:05, 65 seconds after the first call was parked at 10:00:00, hence
    // "1:05" in its line.
    list.setNow(QDateTime(QDate(2026, 12, 16), QTime(10, 1, 5), Qt::UTC));
    const QModelIndex first = list.index(0);
    QCOMPARE(first.data(ParkedListModel::NameRole).toString(), u"Dana Ruiz"_qs);
    QCOMPARE(first.data(ParkedListModel::DetailRole).toString(), u"(480) 555-0111"_qs);
    QCOMPARE(first.data(ParkedListModel::LineRole).toString(), u"Slot 701 · 1:05 · parked by Rita"_qs);
    QVERIFY(!first.data(ParkedListModel::LastRole).toBool());
    const QModelIndex second = list.index(1);
    QCOMPARE(second.data(ParkedListModel::NameRole).toString(), u"No caller ID"_qs);
    QCOMPARE(second.data(ParkedListModel::PickUpLabelRole).toString(), u"Pick up No caller ID"_qs);
    // Without a readable time or a parker, those parts go together with their separators, leaving
    // the slot alone.
    QCOMPARE(second.data(ParkedListModel::LineRole).toString(), u"Slot 702"_qs);
    QVERIFY(second.data(ParkedListModel::LastRole).toBool());

    // The wait is longer than the one-second step, so a single tick is enough to end it.
    QSignalSpy ticks(&list, &QAbstractItemModel::dataChanged);
    QVERIFY(ticks.wait(1500)); // the time since parking moves every second
    QVERIFY(first.data(ParkedListModel::LineRole).toString() != u"Slot 701 · 1:05 · parked by Rita"_qs);
}

// Each case starts from 701 and 702. The counts are of signals, not of rows, and naming a caller
// must cause neither an insertion nor a removal.
void TestStripClusterState::parkedRowsChangeInPlace_data()
{
    // The park slots on show after the change; "702=Lee" names 702's caller.
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<int>("inserted");
    QTest::addColumn<int>("removed");
    QTest::newRow("a call parked") << QStringList{u"701"_qs, u"702"_qs, u"703"_qs} << 1 << 0;
    QTest::newRow("the first picked up") << QStringList{u"702"_qs} << 0 << 1;
    QTest::newRow("the last picked up") << QStringList{u"701"_qs} << 0 << 1;
    QTest::newRow("a caller named") << QStringList{u"701"_qs, u"702=Lee"_qs} << 0 << 0;
    // Two rows go but one removal is expected, because neighbouring rows are taken out in a single
    // step.
    QTest::newRow("every call picked up") << QStringList{} << 0 << 1;
}

void TestStripClusterState::parkedRowsChangeInPlace()
{
    QFETCH(QStringList, after);
    QFETCH(int, inserted);
    QFETCH(int, removed);
    HeldParkedCalls store;
    ParkedListModel list;
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
    list.setParked(&store);
    store.setRows(
        {parked(u"701"_qs, u"Dana Ruiz"_qs, u"+14805550111"_qs), parked(u"702"_qs, std::nullopt, std::nullopt)});
    const auto read = [&list](int row, int role) { return list.index(row).data(role); };
    QHash<QString, QVariantList> before; // each slot's name and whether it was last
    for (int row = 0; row < list.count(); ++row)
        before.insert(read(row, ParkedListModel::NumberRole).toString(),
                      {read(row, ParkedListModel::NameRole), read(row, ParkedListModel::LastRole)});
    // Persistent indexes follow their row when it moves and turn invalid when it is removed, so
    // they can tell a kept row from one that was rebuilt.
    const QList<QPersistentModelIndex> held{list.index(0), list.index(1)};
    // The spies are made after the first fill, so they record just the change under test. A reset
    // would give the right contents too, but it would throw away every row on show.
    QSignalSpy resets(&list, &QAbstractItemModel::modelAboutToBeReset);
    QSignalSpy insertions(&list, &QAbstractItemModel::rowsInserted);
    QSignalSpy removals(&list, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changes(&list, &QAbstractItemModel::dataChanged);

    QList<ParkedCall> next;
    for (const QString &slot : after) {
        // "702=Lee" splits into the number and the caller's name; a plain "702" has no name.
        const QStringList parts = slot.split(u'=');
        next << parked(parts.at(0), parts.size() > 1 ? std::optional(parts.at(1)) : std::nullopt, std::nullopt);
        // The held 701 is reused as it is. A fresh one would lack Dana's name and number, and
        // would count as a change to a row meant to stay the same.
        if (parts.at(0) == u"701")
            next.last() = store.rows().at(0);
    }
    store.setRows(next);

    QVERIFY(resets.isEmpty());
    QCOMPARE(insertions.size(), inserted);
    QCOMPARE(removals.size(), removed);
    QCOMPARE(list.count(), after.size());
    // Tells whether some dataChanged covered this row and role. Its arguments are the first index,
    // the last index and the roles, and an empty role list means that all roles changed.
    const auto announced = [&changes](int row, int role) {
        return std::any_of(changes.cbegin(), changes.cend(), [row, role](const QList<QVariant> &change) {
            const auto roles = change.at(2).value<QList<int>>();
            return change.at(0).toModelIndex().row() <= row && row <= change.at(1).toModelIndex().row()
                && (roles.isEmpty() || roles.contains(role));
        });
    };
    QStringList stayed;
    for (const QString &slot : after)
        stayed << slot.section(u'=', 0, 0);
    for (int row = 0; row < list.count(); ++row) {
        const QString number = read(row, ParkedListModel::NumberRole).toString();
        QCOMPARE(number, stayed.at(row));
        QCOMPARE(read(row, ParkedListModel::LastRole).toBool(), row == list.count() - 1);
        // A row that stayed says what changed in it.
        if (!before.contains(number))
            continue;
        // Checked both ways: a changed value must be announced and an unchanged one must not. When
        // 702 is picked up, 701 goes from not last to last, so LastRole has to be announced for
        // it, but NameRole must not be.
        for (const int role : {int(ParkedListModel::NameRole), int(ParkedListModel::LastRole)}) {
            const int at = role == ParkedListModel::NameRole ? 0 : 1;
            QCOMPARE(announced(row, role), read(row, role) != before.value(number).at(at));
        }
    }
    // The rows that stayed are the rows that were on show.
    for (qsizetype i = 0; i < held.size(); ++i) {
        const QString number = i == 0 ? u"701"_qs : u"702"_qs;
        // An index is valid exactly when its slot stayed. When 701 is picked up, the second index
        // must still read 702, though that row is now the first.
        QCOMPARE(held.at(i).isValid(), stayed.contains(number));
        if (held.at(i).isValid())
            QCOMPARE(held.at(i).data(ParkedListModel::NumberRole).toString(), number);
    }
}

// Both signals write into one list, so the test sees their order and not merely that each
// occurred. The toast stands for the coordinator's answer to the call.
void TestStripClusterState::pickUpClosesFirst()
{
    CoordinatorFixture calls;
    MacToasts toasts;
    calls.coordinator->setToasts(&toasts);
    HeldParkedCalls store;
    store.setRows({parked(u"703"_qs, u"Dana"_qs, u"+14805550111"_qs)});
    ParkedListModel list;
    list.setParked(&store);
    list.setCoordinator(calls.coordinator.get());
    QStringList order;
    connect(&list, &ParkedListModel::pickingUp, this, [&] { order << u"closed"_qs; });
    connect(&toasts, &MacToasts::currentChanged, this, [&] { order << u"call refused"_qs; });
    // A row past the end must neither close the popover nor reach the coordinator.
    list.pickUp(5); // no such row
    QVERIFY(order.isEmpty());
    list.pickUp(0);
    // Calling is not set up in this fixture: the coordinator refuses, after the popover closed.
    QTRY_COMPARE(order, (QStringList{u"closed"_qs, u"call refused"_qs}));
    QCOMPARE(toasts.current()->message, u"Turn on calls from this computer first."_qs);
}

OSTRANE_TEST_MAIN(TestStripClusterState)
#include "tst_StripClusterState.moc"
