// The menu-bar item's menu and look, built from a real coordinator's state.

#include "app/menubar/MenuBarLabel.h"
#include "app/menubar/MenuBarMenu.h"
#include "support/TestRegistry.h"
#include "support/coordinator/CoordinatorFixture.h"

#include <QMenu>
#include <QTest>

Q_DECLARE_METATYPE(ostrane::CallEntry)
Q_DECLARE_METATYPE(ostrane::coordinator::Offer)

using namespace ostrane;
using namespace ostrane::test;
using Offer = MacCallCoordinator::Offer;
using Phase = CallBarWords::IncomingPhase;

namespace {

const QString kFirst = QStringLiteral("8F14E45F-CEEA-467F-A0E6-4B2C1A5D0E7C");
const QString kSecond = QStringLiteral("0B1C2D3E-4F50-4617-8293-A4B5C6D7E8F9");

CallEntry call(CallState state, bool muted = false)
{
    CallEntry entry;
    entry.id = kFirst;
    entry.state = std::move(state);
    entry.party.name = QStringLiteral("Bo Chen");
    entry.muted = muted;
    return entry;
}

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

Offer offer(const QString &id, const QString &name, Phase phase = Phase::ringing)
{
    return {.id = id, .from = QStringLiteral("+15550002222"), .name = name, .lineId = QStringLiteral("L1"), .phase = phase};
}

MobileCallingOptions options(bool available)
{
    MobileCallingOptions options;
    options.available = available;
    options.reason = QStringLiteral("Calling is off for this account.");
    return options;
}

/// The menu as lines: "-" for a separator, a trailing "[off]" for a disabled item.
QStringList lines(const QMenu &menu)
{
    QStringList lines;
    for (const QAction *action : menu.actions()) {
        if (action->isSeparator())
            lines.append(QStringLiteral("-"));
        else
            lines.append(action->text() + (action->isEnabled() ? QString() : QStringLiteral(" [off]")));
    }
    return lines;
}

QAction *item(const QMenu &menu, const QString &text)
{
    for (QAction *action : menu.actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

const QStringList kFoot{QStringLiteral("Open Ostrane"), QStringLiteral("Check for updates… [off]"), QStringLiteral("-"),
                        QStringLiteral("Quit Ostrane")};

} // namespace

class TestMenuBarMenu : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_fixture = std::make_unique<CoordinatorFixture>();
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
        m_menu.reset();
        m_fixture.reset();
    }

    void showsTheCallsOfTheMoment_data()
    {
        QTest::addColumn<QList<CallEntry>>("calls");
        QTest::addColumn<QList<Offer>>("offers");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("look");

        QTest::newRow("nothing") << QList<CallEntry>() << QList<Offer>() << kFoot << int(MenuBarLabel::Look::idle);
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
        QTest::newRow("two ringing, no call")
            << QList<CallEntry>() << QList<Offer>{offer(kFirst, QStringLiteral("Ada Park")), offer(kSecond, QStringLiteral("Cy Diaz"))}
            << (QStringList{QStringLiteral("Ringing: Ada Park [off]"), QStringLiteral("Answer"), QStringLiteral("Decline"),
                            QStringLiteral("-"), QStringLiteral("Ringing: Cy Diaz [off]"), QStringLiteral("Answer"),
                            QStringLiteral("Decline"), QStringLiteral("-")}
                + kFoot)
            << int(MenuBarLabel::Look::ringing);
        QTest::newRow("a held call alone") << QList<CallEntry>{call(active(true))} << QList<Offer>() << kFoot
                                           << int(MenuBarLabel::Look::onCall);
    }

    void showsTheCallsOfTheMoment()
    {
        QFETCH(QList<CallEntry>, calls);
        QFETCH(QList<Offer>, offers);
        QFETCH(QStringList, expected);
        QFETCH(int, look);
        MacCallCoordinator &coordinator = *m_fixture->coordinator;
        coordinator.setCalls(calls);
        coordinator.setOffers(offers);
        m_menu->rebuild();
        QCOMPARE(lines(*m_menu->menu()), expected);
        QCOMPARE(int(MenuBarLabel::look(coordinator)), look);
        QCOMPARE(item(*m_menu->menu(), QStringLiteral("Quit Ostrane"))->shortcut(), QKeySequence(QKeySequence::Quit));
    }

    void offersTheCallingSetupOnlyWhileCallingIsOff()
    {
        MacCallCoordinator &coordinator = *m_fixture->coordinator;
        coordinator.setOptions(options(false));
        m_menu->rebuild();
        QCOMPARE(lines(*m_menu->menu()), kFoot);

        coordinator.setOptions(options(true));   // available, but this computer holds no registration
        m_menu->rebuild();
        QAction *setUp = item(*m_menu->menu(), QStringLiteral("Set up calls from this Mac…"));
        QVERIFY(setUp);
        setUp->trigger();
        item(*m_menu->menu(), QStringLiteral("Open Ostrane"))->trigger();
        item(*m_menu->menu(), QStringLiteral("Quit Ostrane"))->trigger();
        QCOMPARE(m_setUp, 1);
        QCOMPARE(m_opened, 1);
        QCOMPARE(m_quits, 1);
    }

    void declineHidesTheOffer()
    {
        MacCallCoordinator &coordinator = *m_fixture->coordinator;
        coordinator.setOffers({offer(kFirst, QStringLiteral("Ada Park"))});
        // Opening the menu builds it from the state of that moment.
        Q_EMIT m_menu->menu()->aboutToShow();
        item(*m_menu->menu(), QStringLiteral("Decline"))->trigger();
        QVERIFY(coordinator.offers().isEmpty());
        QCOMPARE(MenuBarLabel::look(coordinator), MenuBarLabel::Look::idle);
        QCOMPARE(MenuBarLabel::words(MenuBarLabel::Look::idle), QStringLiteral("Ostrane"));
    }

private:
    std::unique_ptr<CoordinatorFixture> m_fixture;
    std::unique_ptr<MenuBarMenu> m_menu;
    int m_opened = 0;
    int m_setUp = 0;
    int m_quits = 0;
};

OSTRANE_TEST_MAIN(TestMenuBarMenu)
#include "tst_MenuBarMenu.moc"
