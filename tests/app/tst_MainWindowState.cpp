/*
 * Checks what the main window and the rail show for a given shell and list of calls. Each test
 * changes MacShell, the coordinator's calls or the rail, then reads MainWindowState or RailState
 * on the next line without waiting, so a change has to reach them before the setter returns. The
 * shell is the shared state: the window reads its section and its showing-call flag and can clear
 * that flag, while the rail reads and sets its section. Small builders supply calls and users with
 * just the fields a test needs.
 */
#include "app/main/MainWindowState.h"
#include "app/main/SectionScreens.h"
#include "app/rail/RailState.h"
#include "support/TestRegistry.h"
#include "support/coordinator/CoordinatorFixture.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

using namespace ostrane;
using namespace ostrane::test;

namespace {

// Sets just the id and the state, the two things the live call is judged by here; the other fields
// keep their defaults.
CallEntry listedCall(QString id, CallState state)
{
    CallEntry entry;
    entry.id = std::move(id);
    entry.state = std::move(state);
    return entry;
}

CallState activeState()
{
    CallState::Active state;
    state.answeredAt = QDateTime::currentDateTimeUtc();
    return state;
}

// Each name may be missing. A missing name and an empty one are different inputs, and
// displayName_data() has rows for both.
QuorvelUser named(std::optional<QString> person, std::optional<QString> username, std::optional<QString> phone)
{
    QuorvelUser user;
    user.person_name = std::move(person);
    user.username = std::move(username);
    user.phone_username = std::move(phone);
    return user;
}

} // namespace

/// The main window's decisions without a window: the pane for each section, the Calls screen
/// kept once shown, the call screen closed by navigation and by the end of the live call; and
/// the rail's rows, shortcuts, selection and names.
class TestMainWindowState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everySectionHasAScreen();
    void paneFollowsTheSection();
    void callScreenClosesOnNavigationAndWhenTheCallGoes();
    void liveCallLeavesOutFinishingCalls_data();
    void liveCallLeavesOutFinishingCalls();
    void railRowsFollowTheShell();
    void displayName_data();
    void displayName();
};

void TestMainWindowState::everySectionHasAScreen()
{
    for (const MacShell::Section section : MacShell::allSections()) {
        const QUrl screen = SectionScreens::of(section);
        QVERIFY2(!screen.isEmpty(), qPrintable(MacShell::title(section)));
        // Turns a resource URL into a path QFile can open: qrc:/a/B.qml has the path /a/B.qml,
        // looked up as :/a/B.qml. This catches a screen that is named but not built into the
        // resources.
        QVERIFY2(QFile::exists(u':' + screen.path()), qPrintable(screen.toString()));
    }
    QVERIFY(QFile::exists(u':' + SectionScreens::callScreen().path()));
}

void TestMainWindowState::paneFollowsTheSection()
{
    // The shell is declared before the window, so it is destroyed after it and the pointer given
    // to setShell() stays valid for the window's whole life.
    MacShell shell;
    MainWindowState window;
    window.setShell(&shell);
    QCOMPARE(window.pane(), SectionScreens::of(MacShell::Section::phone));

    shell.setSection(std::nullopt); // a cleared selection shows Phone
    QCOMPARE(window.pane(), SectionScreens::of(MacShell::Section::phone));

    shell.setSection(MacShell::Section::team);
    QCOMPARE(window.pane(), SectionScreens::of(MacShell::Section::team));

    // The Calls screen mounts at its first showing and stays; its own layer shows it.
    QVERIFY(!window.keepsCalls());
    // Showing Calls empties the ordinary pane, since the layer takes its place. Moving on to
    // Contacts hides the layer, but keepsCalls() stays true from here on.
    shell.setSection(MacShell::Section::calls);
    QVERIFY(window.keepsCalls());
    QVERIFY(window.pane().isEmpty());
    QVERIFY(window.callsLayerShown());
    shell.setSection(MacShell::Section::contacts);
    QVERIFY(window.keepsCalls());
    QVERIFY(!window.callsLayerShown());
    // The layer still names the Calls screen while it is hidden, not the screen of the section now
    // selected.
    QCOMPARE(window.callsLayer(), SectionScreens::of(MacShell::Section::calls));
}

void TestMainWindowState::callScreenClosesOnNavigationAndWhenTheCallGoes()
{
    CoordinatorFixture calls;
    MacShell shell;
    // The call is listed and its screen opened before the window is given either object, so the
    // first checks are about attaching to a state that already exists, not about a change.
    calls.coordinator->setCalls({listedCall(u"C1"_qs, activeState())});
    shell.setShowingCall(true);
    MainWindowState window;
    window.setCoordinator(calls.coordinator.get());
    window.setShell(&shell);
    QVERIFY(shell.showingCall()); // a new window leaves an open call screen open
    QCOMPARE(window.liveCallId(), u"C1"_qs);
    QVERIFY(window.callOnScreen());

    // The section already selected changes nothing; another one closes the call screen.
    shell.setSection(MacShell::Section::phone);
    QVERIFY(shell.showingCall());
    shell.setSection(MacShell::Section::settings);
    QVERIFY(!shell.showingCall());

    // One call to another keeps the screen; no live call closes it.
    shell.setShowingCall(true);
    calls.coordinator->setCalls({listedCall(u"C2"_qs, activeState())});
    QVERIFY(shell.showingCall());
    QCOMPARE(window.liveCallId(), u"C2"_qs);
    // C2 is still in the list and only its state has changed, so the screen has to close on the
    // state of the call, not on the list becoming empty.
    calls.coordinator->setCalls({listedCall(u"C2"_qs, CallState::Ending{})});
    QCOMPARE(window.liveCallId(), QString());
    QVERIFY(!shell.showingCall());
    QVERIFY(!window.callOnScreen());
}

void TestMainWindowState::liveCallLeavesOutFinishingCalls_data()
{
    QTest::addColumn<CallState>("state");
    QTest::addColumn<bool>("live");
    // The states are wrapped in CallState because Qt Test wants a value of exactly the column's
    // type; activeState() already returns one.
    QTest::newRow("dialing") << CallState(CallState::Dialing{}) << true;
    QTest::newRow("active") << activeState() << true;
    QTest::newRow("ending") << CallState(CallState::Ending{}) << false;
    QTest::newRow("ended") << CallState(CallState::Ended{}) << false;
    QTest::newRow("failed") << CallState(CallState::Failed{}) << false;
}

void TestMainWindowState::liveCallLeavesOutFinishingCalls()
{
    QFETCH(CallState, state);
    QFETCH(bool, live);
    // The id is the same in each row, so the state alone decides between "C1" and an empty id.
    // Having no call at all gives the empty id too.
    QCOMPARE(MainWindowState::liveCallId(listedCall(u"C1"_qs, state)), live ? u"C1"_qs : QString());
    QCOMPARE(MainWindowState::liveCallId(std::nullopt), QString());
}

void TestMainWindowState::railRowsFollowTheShell()
{
    MacShell shell;
    RailState rail;
    // Attached before setShell(), so the model's signals and indexes are checked through every
    // later change and a broken one fails this test.
    QAbstractItemModelTester tester(&rail, QAbstractItemModelTester::FailureReportingMode::QtTest);
    rail.setShell(&shell);
    const QStringList expected{u"Phone"_qs, u"Calls"_qs, u"Contacts"_qs, u"Messages"_qs, u"Voicemail"_qs, u"Team"_qs};
    QCOMPARE(rail.rowCount(), 6);
    // Rows count from 0 and shortcuts from 1: row 0 is Phone with Ctrl+1 and "sectionPhone", row 5
    // is Team with Ctrl+6 and "sectionTeam". Settings is not a row, so its shortcut and selection
    // are asked for separately.
    for (int row = 0; row < rail.rowCount(); ++row) {
        const QModelIndex index = rail.index(row);
        QCOMPARE(index.data(RailState::SectionRole).toString(), expected.at(row));
        QCOMPARE(index.data(RailState::ShortcutRole).toString(), u"Ctrl+"_qs + QString::number(row + 1));
        QCOMPARE(index.data(RailState::IdentifierRole).toString(), u"section"_qs + expected.at(row));
        QCOMPARE(index.data(RailState::SelectedRole).toBool(), row == 0);
    }
    QCOMPARE(rail.index(1).data(RailState::SymbolRole).toString(), u"clock.arrow.circlepath"_qs);
    QCOMPARE(RailState::settingsShortcut(), u"Ctrl+,"_qs);

    // Created after the shell is set, so it counts only what select() causes. Going from Phone to
    // Contacts changes rows 0 and 2 but may send just one dataChanged.
    QSignalSpy moved(&rail, &QAbstractItemModel::dataChanged);
    rail.select(u"Contacts"_qs);
    QCOMPARE(shell.section(), MacShell::Section::contacts);
    QVERIFY(rail.index(2).data(RailState::SelectedRole).toBool());
    QCOMPARE(moved.size(), 1);
    rail.select(u"Contacts"_qs); // the same section again tells nobody
    QCOMPARE(moved.size(), 1);
    rail.select(u"Settings"_qs);
    QVERIFY(rail.settingsSelected());
    // With no section the rail marks nothing, although the window's pane shows Phone for the same
    // state.
    shell.setSection(std::nullopt);
    for (int row = 0; row < rail.rowCount(); ++row)
        QVERIFY(!rail.index(row).data(RailState::SelectedRole).toBool());
    QVERIFY(!rail.settingsSelected());
}

void TestMainWindowState::displayName_data()
{
    QTest::addColumn<std::optional<QuorvelUser>>("user");
    QTest::addColumn<QString>("name");
    // The rows drop one name at a time to fix the order: person name, username, phone username,
    // then "Your account".
    QTest::newRow("person") << std::optional(named(u"Ana Lima"_qs, u"ana"_qs, u"ana.p"_qs)) << u"Ana Lima"_qs;
    QTest::newRow("username") << std::optional(named(std::nullopt, u"ana"_qs, u"ana.p"_qs)) << u"ana"_qs;
    QTest::newRow("phone username") << std::optional(named(std::nullopt, std::nullopt, u"ana.p"_qs)) << u"ana.p"_qs;
    // Only a missing name falls through to the next one. The empty person name is present, so
    // "ana" is not used.
    QTest::newRow("an empty name is a name") << std::optional(named(u""_qs, u"ana"_qs, std::nullopt)) << QString();
    QTest::newRow("no name") << std::optional(named(std::nullopt, std::nullopt, std::nullopt)) << u"Your account"_qs;
    QTest::newRow("nobody") << std::optional<QuorvelUser>() << u"Your account"_qs;
}

void TestMainWindowState::displayName()
{
    QFETCH(std::optional<QuorvelUser>, user);
    QFETCH(QString, name);
    QCOMPARE(RailState::displayName(user), name);
}

OSTRANE_TEST_MAIN(TestMainWindowState)
#include "tst_MainWindowState.moc"
