// The menu-bar item's menu and look, built from a real coordinator's state.

#include "app/menubar/MenuBarLabel.h"
#include "app/menubar/MenuBarMenu.h"
#include "coordinator/registration/Registration.h"
#include "shell/sources/OwnAgentSource.h"
#include "shell/sources/OwnLineSource.h"
#include "support/TestRegistry.h"
#include "support/coordinator/CoordinatorFixture.h"
#include "ui/toasts/MacToasts.h"

#include <QMenu>
#include <QTest>

using namespace ostrane;
using namespace ostrane::test;
using Offer = MacCallCoordinator::Offer;
using Phase = CallBarWords::IncomingPhase;

namespace {

// kFirst is the id of the listed call, or of an offer in tests that list no call. Where both are
// present the offers take other ids, so a call and an offer never share one.
const QString kFirst = QStringLiteral("8F14E45F-CEEA-467F-A0E6-4B2C1A5D0E7C");
const QString kSecond = QStringLiteral("0B1C2D3E-4F50-4617-8293-A4B5C6D7E8F9");

// The entry's id is the same kFirst that active() and connecting() put in their state, so the two
// agree. The party's name is the text expected at the head of the call's group.
CallEntry call(CallState state, bool muted = false)
{
    CallEntry entry;
    entry.id = kFirst;
    entry.state = std::move(state);
    entry.party.name = QStringLiteral("Bo Chen");
    entry.muted = muted;
    return entry;
}

// An answered call. `held` matters to the menu: a held call with nobody waiting gets no group,
// while the label still counts it as a call.
CallState active(bool held = false)
{
    CallState::Active state;
    state.callId = kFirst;
    state.held = held;
    return state;
}

CallState connecting()
{
    CallState::Connecting state;
    state.callId = kFirst;
    return state;
}

// Number and line are the same for each offer, so the tests tell callers apart by id and name. The
// phase is ringing unless a row asks for another.
Offer offer(const QString &id, const QString &name, Phase phase = Phase::ringing)
{
    return {
        .id = id, .from = QStringLiteral("+15550002222"), .name = name, .lineId = QStringLiteral("L1"), .phase = phase};
}

// The reason is filled in for both answers, so `available` is the only difference between them.
MobileCallingOptions options(bool available)
{
    MobileCallingOptions options;
    options.available = available;
    options.reason = QStringLiteral("Calling is off for this account.");
    return options;
}

/// The menu as lines: "-" for a separator, a trailing "[x]" for a checked item and "[off]" for
/// a disabled one.
QStringList lines(const QMenu &menu)
{
    QStringList lines;
    for (const QAction *action : menu.actions()) {
        // Separators are handled first because they would otherwise come out as empty text. An
        // item that is both checked and disabled would read "Text [x] [off]", in that order.
        if (action->isSeparator())
            lines.append(QStringLiteral("-"));
        else
            lines.append(action->text() + (action->isChecked() ? QStringLiteral(" [x]") : QString())
                         + (action->isEnabled() ? QString() : QStringLiteral(" [off]")));
    }
    return lines;
}

/// The agent-status store as the menu sees it: keeps every status change it is asked for and
/// takes it, as the store does before the server answers.
class StandInAgent : public OwnAgentSource
{
public:
    // One call of setStatus() with its arguments. The pointers are kept only to compare which
    // objects were passed; nothing here owns them.
    struct Change {
        AgentStatus status;
        QuorvelSession *session;
        MacToasts *toasts;
        bool undoable;
    };

    std::optional<OwnAgentRecord> agent() const override { return record; }
    bool saving() const override { return false; }
    QCoro::Task<> setStatus(AgentStatus status, QuorvelSession *session, MacToasts *toasts, bool undoable) override
    {
        // The request is noted even when there is no record to change. With a record the new
        // status is in place before the task ends, so the next build of the menu can already tick
        // it.
        changes.append({status, session, toasts, undoable});
        if (record)
            record->status = status;
        co_return;
    }

    // Set by the test; left empty it means the user is no agent, and the menu then has no status
    // group.
    std::optional<OwnAgentRecord> record;
    QList<Change> changes;
};

/// The own-line store as the menu sees it: keeps every change it is sent and answers with
/// `succeeds`.
class StandInLine : public OwnLineSource
{
public:
    std::optional<PhoneLine> line() const override { return phoneLine; }
    bool saving() const override { return busy; }
    // Notes the fields, then reports the outcome. On failure it shows the error toast itself, as
    // the menu expects of the store. It does not touch `phoneLine`, so the line keeps the setting
    // the test gave it even after a success.
    QCoro::Task<bool> updateLine(JSONObject fields, QuorvelSession *, MacToasts *toasts) override
    {
        sent.append(fields);
        if (!succeeds && toasts)
            toasts->show(QStringLiteral("Couldn’t save."), true);
        co_return succeeds;
    }

    std::optional<PhoneLine> phoneLine;
    // Returned by saving(); while it is true the menu shows "Do not disturb" disabled.
    bool busy = false;
    bool succeeds = true;
    QList<JSONObject> sent;
};

// The defaults describe an agent with all three choices open. Without breaks "On break" is
// disabled; with alwaysAvailable a single disabled line replaces the choices.
OwnAgentRecord agentRecord(AgentStatus status, bool allowBreaks = true, bool alwaysAvailable = false)
{
    return {.id = QStringLiteral("A1"),
            .status = status,
            .status_changed_at = QStringLiteral("2026-12-16T09:00:00Z"),
            .allow_breaks = allowBreaks,
            .always_available = alwaysAvailable,
            .queues = {}};
}

PhoneLine lineWithDnd(bool dnd)
{
    PhoneLine line;
    line.dnd = dnd;
    return line;
}

// Finds the first item with exactly this text, without the marks lines() adds, or returns null.
// With two callers "Decline" would be the first caller's, so tests that trigger it offer one
// caller only.
QAction *item(const QMenu &menu, const QString &text)
{
    for (QAction *action : menu.actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// The end of each expected menu. Groups above it bring their own closing separator, so a test can
// write its groups and append this.
const QStringList kFoot{QStringLiteral("Open Ostrane"), QStringLiteral("Check for updates… [off]"), QStringLiteral("-"),
                        QStringLiteral("Quit Ostrane")};

} // namespace

class TestMenuBarMenu : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // The fixture comes first because the menu is built on a pointer to its coordinator.
        m_fixture = std::make_unique<CoordinatorFixture>();
        // Qt Test uses one object for all the test functions, so the counters have to be cleared
        // by hand.
        m_opened = 0;
        m_setUp = 0;
        m_quits = 0;
        m_menu = std::make_unique<MenuBarMenu>(m_fixture->coordinator.get(),
                                               MenuBarMenu::Actions{.openWindow = [this] { ++m_opened; },
                                                                    .setUpCalling = [this] { ++m_setUp; },
                                                                    .quit = [this] { ++m_quits; }});
    }

    void cleanup()
    {
        // The menu goes before the coordinator it points to.
        m_menu.reset();
        m_fixture.reset();
    }

    void showsTheCallsOfTheMoment_data()
    {
        QTest::addColumn<QList<CallEntry>>("calls");
        QTest::addColumn<QList<Offer>>("offers");
        QTest::addColumn<QStringList>("expected");
        // The look travels as an int, a type Qt Test can already store and print.
        QTest::addColumn<int>("look");

        QTest::newRow("nothing") << QList<CallEntry>() << QList<Offer>() << kFoot << int(MenuBarLabel::Look::idle);
        // With a call in progress the caller is "Waiting" and can be answered by ending or holding
        // that call. The call is muted, so the item offers "Unmute". The label shows ringing,
        // which wins over the call.
        QTest::newRow("a muted call and a caller waiting")
            << QList<CallEntry>{call(active(), true)} << QList<Offer>{offer(kSecond, QStringLiteral("Ada Park"))}
            << (QStringList{QStringLiteral("Bo Chen [off]"), QStringLiteral("Unmute"), QStringLiteral("Hang up"),
                            QStringLiteral("-"), QStringLiteral("Waiting: Ada Park [off]"), QStringLiteral("Decline"),
                            QStringLiteral("End & answer"), QStringLiteral("Hold & answer"), QStringLiteral("-")}
                + kFoot)
            << int(MenuBarLabel::Look::ringing);
        // A call still connecting has no group of its own, and cannot be held for the next one.
        QTest::newRow("connecting, one ringing, one answered elsewhere")
            << QList<CallEntry>{call(connecting())}
            << QList<Offer>{offer(kSecond, QStringLiteral("Ada Park")),
                            offer(QStringLiteral("5A6B7C8D-9E0F-4A1B-8C2D-3E4F5A6B7C8D"), QStringLiteral("Cy Diaz"),
                                  Phase::answeredElsewhere)}
            << (QStringList{QStringLiteral("Waiting: Ada Park [off]"), QStringLiteral("Decline"),
                            QStringLiteral("End & answer"), QStringLiteral("Hold & answer [off]"), QStringLiteral("-")}
                + kFoot)
            << int(MenuBarLabel::Look::ringing);
        // With no call to end or hold, each caller is "Ringing" and has a plain "Answer". Groups
        // follow the order of the offers.
        QTest::newRow("two ringing, no call")
            << QList<CallEntry>()
            << QList<Offer>{offer(kFirst, QStringLiteral("Ada Park")), offer(kSecond, QStringLiteral("Cy Diaz"))}
            << (QStringList{QStringLiteral("Ringing: Ada Park [off]"), QStringLiteral("Answer"),
                            QStringLiteral("Decline"), QStringLiteral("-"), QStringLiteral("Ringing: Cy Diaz [off]"),
                            QStringLiteral("Answer"), QStringLiteral("Decline"), QStringLiteral("-")}
                + kFoot)
            << int(MenuBarLabel::Look::ringing);
        // The menu and the label differ here: the held call gets no group, yet the look is onCall
        // and not idle.
        QTest::newRow("a held call alone")
            << QList<CallEntry>{call(active(true))} << QList<Offer>() << kFoot << int(MenuBarLabel::Look::onCall);
    }

    void showsTheCallsOfTheMoment()
    {
        QFETCH(QList<CallEntry>, calls);
        QFETCH(QList<Offer>, offers);
        QFETCH(QStringList, expected);
        QFETCH(int, look);
        MacCallCoordinator &coordinator = *m_fixture->coordinator;
        coordinator.setCalls(calls);
        coordinator.offerPart().setOffers(offers);
        // Calls and offers are both set before the one rebuild, so the menu is built from the
        // complete state.
        m_menu->rebuild();
        QCOMPARE(lines(*m_menu->menu()), expected);
        QCOMPARE(int(MenuBarLabel::look(coordinator)), look);
        // Checked apart from the rest because lines() leaves shortcuts out.
        QCOMPARE(item(*m_menu->menu(), QStringLiteral("Quit Ostrane"))->shortcut(), QKeySequence(QKeySequence::Quit));
    }

    void offersTheCallingSetupOnlyWhileCallingIsOff()
    {
        MacCallCoordinator &coordinator = *m_fixture->coordinator;
        // Calling is unavailable to the account, so there is nothing to set up and the menu is
        // only its foot; the reason is not shown either.
        coordinator.registration().setOptions(options(false));
        m_menu->rebuild();
        QCOMPARE(lines(*m_menu->menu()), kFoot);

        coordinator.registration().setOptions(options(true)); // available, but this computer holds no registration
        m_menu->rebuild();
        QAction *setUp = item(*m_menu->menu(), QStringLiteral("Set up calls from this computer…"));
        // Checked before use, since item() returns null when the entry is missing.
        QVERIFY(setUp);
        setUp->trigger();
        item(*m_menu->menu(), QStringLiteral("Open Ostrane"))->trigger();
        item(*m_menu->menu(), QStringLiteral("Quit Ostrane"))->trigger();
        // Three items were chosen once each, so three counters at 1 show that each item runs its
        // own action and no other.
        QCOMPARE(m_setUp, 1);
        QCOMPARE(m_opened, 1);
        QCOMPARE(m_quits, 1);
    }

    void declineHidesTheOffer()
    {
        MacCallCoordinator &coordinator = *m_fixture->coordinator;
        coordinator.offerPart().setOffers({offer(kFirst, QStringLiteral("Ada Park"))});
        // Opening the menu builds it from the state of that moment.
        Q_EMIT m_menu->menu()->aboutToShow();
        item(*m_menu->menu(), QStringLiteral("Decline"))->trigger();
        // Read straight after the trigger, without waiting: the offer has to leave the list as
        // part of the choice itself. With no offer and no call left, the look falls back to idle.
        QVERIFY(coordinator.offers().isEmpty());
        QCOMPARE(MenuBarLabel::look(coordinator), MenuBarLabel::Look::idle);
        QCOMPARE(MenuBarLabel::words(MenuBarLabel::Look::idle), QStringLiteral("Ostrane"));
    }

    void queueStatusAndDoNotDisturb_data()
    {
        QTest::addColumn<std::optional<OwnAgentRecord>>("agent");
        QTest::addColumn<std::optional<PhoneLine>>("line");
        QTest::addColumn<bool>("saving");
        // Only the lines above the foot; the test appends kFoot.
        QTest::addColumn<QStringList>("groups");
        QTest::addColumn<QString>("statusSymbol");

        QTest::newRow("no agent, no line")
            << std::optional<OwnAgentRecord>() << std::optional<PhoneLine>() << false << QStringList() << QString();
        QTest::newRow("available, breaks allowed")
            << std::optional(agentRecord(AgentStatus::available)) << std::optional<PhoneLine>() << false
            << QStringList{u"Available [x]"_qs, u"On break"_qs, u"Logged out"_qs, u"-"_qs} << QString();
        // "On break" stays in the list but disabled, so the group keeps its three lines.
        QTest::newRow("logged out, no breaks")
            << std::optional(agentRecord(AgentStatus::loggedOut, false)) << std::optional<PhoneLine>() << false
            << QStringList{u"Available"_qs, u"On break [off]"_qs, u"Logged out [x]"_qs, u"-"_qs} << u"moon.fill"_qs;
        // The choices give way to one disabled line of explanation, while the symbol still follows
        // the status, here the cup for a break.
        QTest::newRow("kept available while on break")
            << std::optional(agentRecord(AgentStatus::onBreak, true, true)) << std::optional<PhoneLine>() << false
            << QStringList{u"You're on break · Your administrator keeps you available. [off]"_qs, u"-"_qs}
            << u"cup.and.saucer.fill"_qs;
        QTest::newRow("do not disturb on") << std::optional<OwnAgentRecord>() << std::optional(lineWithDnd(true))
                                           << false << QStringList{u"Do not disturb [x]"_qs, u"-"_qs} << QString();
        // Agent group first, line group second, each with its own separator. The line's saving
        // disables only "Do not disturb"; the status choices stay enabled.
        QTest::newRow("both, line saving")
            << std::optional(agentRecord(AgentStatus::onBreak)) << std::optional(lineWithDnd(false)) << true
            << QStringList{u"Available"_qs, u"On break [x]"_qs,         u"Logged out"_qs,
                           u"-"_qs,         u"Do not disturb [off]"_qs, u"-"_qs}
            << u"cup.and.saucer.fill"_qs;
    }

    void queueStatusAndDoNotDisturb()
    {
        QFETCH(std::optional<OwnAgentRecord>, agent);
        QFETCH(std::optional<PhoneLine>, line);
        QFETCH(bool, saving);
        QFETCH(QStringList, groups);
        QFETCH(QString, statusSymbol);
        StandInAgent agentStore;
        agentStore.record = agent;
        StandInLine lineStore;
        lineStore.phoneLine = line;
        lineStore.busy = saving;
        // No rebuild() follows, so the menu has to show the new stores as soon as they are set.
        m_menu->setStores({.agent = &agentStore, .line = &lineStore});
        QCOMPARE(lines(*m_menu->menu()), groups + kFoot);
        QCOMPARE(MenuBarLabel::statusSymbol(agent), statusSymbol);
        // The base icon passed in is null, so a row with a status symbol shows that the label
        // still produces an icon. Rows without a symbol are let through by the second condition.
        QVERIFY(!MenuBarLabel::icon(MenuBarLabel::Look::idle, QIcon(), statusSymbol).isNull()
                || statusSymbol.isEmpty());
    }

    void choosingAStatusGoesToTheStore()
    {
        StandInAgent agentStore;
        agentStore.record = agentRecord(AgentStatus::available);
        MacToasts toasts;
        QuorvelSession &session = m_fixture->session();
        // The line store is left out and so stays null; the menu then has a status group only.
        m_menu->setStores({.agent = &agentStore, .session = &session, .toasts = &toasts});
        item(*m_menu->menu(), u"On break"_qs)->trigger();
        // Waits for the request to reach the store rather than expecting it at once.
        QTRY_COMPARE(agentStore.changes.size(), 1);
        const StandInAgent::Change change = agentStore.changes.constFirst();
        QCOMPARE(change.status, AgentStatus::onBreak);
        // Compared by address: the store has to receive the very session and toasts given to
        // setStores().
        QCOMPARE(change.session, &session);
        QCOMPARE(change.toasts, &toasts);
        QVERIFY(change.undoable);
        // The next opening shows the new status.
        Q_EMIT m_menu->menu()->aboutToShow();
        QCOMPARE(lines(*m_menu->menu()).mid(0, 3),
                 (QStringList{u"Available"_qs, u"On break [x]"_qs, u"Logged out"_qs}));
    }

    void switchingDoNotDisturb_data()
    {
        // The setting before the click; the item asks for the opposite, so the row "on" starts
        // from false.
        QTest::addColumn<bool>("from");
        QTest::addColumn<bool>("succeeds");
        QTest::addColumn<QString>("toast");
        QTest::newRow("on") << false << true << u"Do not disturb is on. This phone won’t ring."_qs;
        QTest::newRow("off") << true << true << u"Do not disturb is off."_qs;
        QTest::newRow("failure: only the store's error") << false << false << u"Couldn’t save."_qs;
    }

    void switchingDoNotDisturb()
    {
        QFETCH(bool, from);
        QFETCH(bool, succeeds);
        QFETCH(QString, toast);
        StandInLine lineStore;
        lineStore.phoneLine = lineWithDnd(from);
        lineStore.succeeds = succeeds;
        MacToasts toasts;
        m_menu->setStores({.line = &lineStore, .session = &m_fixture->session(), .toasts = &toasts});
        item(*m_menu->menu(), u"Do not disturb"_qs)->trigger();
        QTRY_COMPARE(lineStore.sent.size(), 1);
        // The request holds the one changed field and nothing else: from false it is dnd = true,
        // from true it is dnd = false.
        QCOMPARE(lineStore.sent.constFirst(), (JSONObject{{u"dnd"_qs, JSONValue(!from)}}));
        // The toast depends on the store's answer, so it is waited for separately from the
        // request.
        QTRY_COMPARE(toasts.message(), toast);
        QCOMPARE(toasts.isError(), !succeeds);
    }

private:
    // Declared before the menu, so that destroying the test object also removes the menu first, as
    // cleanup() does.
    std::unique_ptr<CoordinatorFixture> m_fixture;
    std::unique_ptr<MenuBarMenu> m_menu;
    // How often each of the menu's three callbacks has run in the current test.
    int m_opened = 0;
    int m_setUp = 0;
    int m_quits = 0;
};

OSTRANE_TEST_MAIN(TestMenuBarMenu)
#include "tst_MenuBarMenu.moc"
