/*
 * Checks which screen the root view shows for a given mix of update block, session restore,
 * signed-in user and web step, and when the view is told to rebuild. The table-driven test runs
 * each row through the stateless RootGate::choose and through a RootViewState fed by its setters,
 * expecting the same screen from both. The other two tests drive one RootViewState through a
 * sequence and count its signals, so their steps depend on the state left by the earlier ones.
 */
#include "app/root/RootViewState.h"

#include <QSignalSpy>
#include <QTest>

using namespace ostrane;
using Screen = RootGate::Screen;

namespace {

// services has two distinct empty forms: std::nullopt means the user carries no list at all, while
// an empty list means no service is active. The rows below expect the first to reach the main
// window and the second the account gate.
QuorvelUser stateUser(QString type, AccountKind kind, std::optional<QList<QString>> services)
{
    QuorvelUser u;
    u.user_id = QStringLiteral("u1");
    u.user_type = std::move(type);
    u.tenant.id = QStringLiteral("t1");
    u.tenant.kind = kind;
    u.tenant.active_services = std::move(services);
    return u;
}

QuorvelUser servedUser()
{
    return stateUser(QStringLiteral("tenant"), AccountKind::business, std::nullopt);
}

} // namespace

/// The gates of the main window's root view, and how the view is told to rebuild its content.
class TestRootViewState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void gatesChooseInOrder_data();
    void gatesChooseInOrder();
    void mainWindowIsKeyedByIdentity();
    void reportsOnlyRealChanges();
};

// The rows fix the precedence: update block, then restoring, then a signed-in user, then finish on
// web, and sign-in when nothing else applies.
void TestRootViewState::gatesChooseInOrder_data()
{
    QTest::addColumn<bool>("blocks");
    QTest::addColumn<bool>("restoring");
    QTest::addColumn<std::optional<QuorvelUser>>("signedIn");
    QTest::addColumn<bool>("finishOnWeb");
    QTest::addColumn<Screen>("screen");

    // Declared as optionals because QTest requires a streamed value to have exactly its column's
    // type; the rows that call stateUser wrap the result for the same reason.
    const std::optional<QuorvelUser> nobody;
    const std::optional<QuorvelUser> served = servedUser();
    // The two lists differ only in their second entry, so hosted_pbx alone accounts for the
    // different screens they lead to.
    const QList<QString> withPhone{QStringLiteral("messaging"), QStringLiteral("hosted_pbx")};
    const QList<QString> withoutPhone{QStringLiteral("messaging"), QStringLiteral("sip_trunking")};

    QTest::newRow("update block beats restoring") << true << true << nobody << false << Screen::UpdateBlock;
    QTest::newRow("update block beats a user") << true << false << served << false << Screen::UpdateBlock;
    QTest::newRow("restoring") << false << true << nobody << true << Screen::Startup;
    QTest::newRow("restoring with a user") << false << true << served << false << Screen::Startup;
    QTest::newRow("nobody") << false << false << nobody << false << Screen::SignIn;
    QTest::newRow("finish on web") << false << false << nobody << true << Screen::FinishOnWeb;
    QTest::newRow("business, no service list") << false << false << served << false << Screen::MainWindow;
    QTest::newRow("user wins over finish on web") << false << false << served << true << Screen::MainWindow;
    QTest::newRow("business with phone service")
        << false << false << std::optional(stateUser(QStringLiteral("tenant"), AccountKind::business, withPhone))
        << false << Screen::MainWindow;
    QTest::newRow("business without phone service")
        << false << false << std::optional(stateUser(QStringLiteral("tenant"), AccountKind::business, withoutPhone))
        << false << Screen::AccountGate;
    QTest::newRow("business, empty service list")
        << false << false << std::optional(stateUser(QStringLiteral("tenant"), AccountKind::business, QList<QString>{}))
        << false << Screen::AccountGate;
    // The phone service is present here and in the partner row, so the account kind or the user
    // type alone must close the main window.
    QTest::newRow("residential") << false << false
                                 << std::optional(
                                        stateUser(QStringLiteral("tenant"), AccountKind::residential, withPhone))
                                 << false << Screen::AccountGate;
    QTest::newRow("partner user") << false << false
                                  << std::optional(
                                         stateUser(QStringLiteral("partner"), AccountKind::business, withPhone))
                                  << false << Screen::AccountGate;
    // Differs from the served user only in the capital T, which is enough to lead to the account
    // gate.
    QTest::newRow("user type case matters")
        << false << false << std::optional(stateUser(QStringLiteral("Tenant"), AccountKind::business, std::nullopt))
        << false << Screen::AccountGate;
}

void TestRootViewState::gatesChooseInOrder()
{
    QFETCH(bool, blocks);
    QFETCH(bool, restoring);
    QFETCH(std::optional<QuorvelUser>, signedIn);
    QFETCH(bool, finishOnWeb);
    QFETCH(Screen, screen);

    QCOMPARE(RootGate::choose({blocks, restoring, signedIn, finishOnWeb}), screen);

    // The view state reaches the same screen whatever order its inputs arrive in.
    RootViewState state;
    state.setUser(signedIn);
    state.setFinishOnWeb(finishOnWeb, QUrl(QStringLiteral("https://web.example.test/")));
    state.setUpdateBlocks(blocks);
    // A new state starts out restoring, so it stays on the start-up screen, unless updates block,
    // until this call.
    state.setRestoring(restoring);
    QCOMPARE(state.screen(), screen);
    // Only the part before the first slash names the screen; for the main window the key also ends
    // in the identity.
    QCOMPARE(state.contentKey().section(u'/', 0, 0), RootGate::identifier(screen));
}

void TestRootViewState::mainWindowIsKeyedByIdentity()
{
    RootViewState state;
    QCOMPARE(state.screen(), Screen::Startup);
    QSignalSpy keys(&state, &RootViewState::contentKeyChanged);

    state.setIdentity(QUuid::createUuid()); // nobody signed in: the start-up screen stays as it is
    QCOMPARE(keys.size(), 0);

    state.setRestoring(false);
    QCOMPARE(state.screen(), Screen::SignIn);
    state.setIdentity(QUuid::createUuid()); // a new identity on the sign-in screen rebuilds nothing
    // The one change counted is the move from start-up to sign-in.
    QCOMPARE(keys.size(), 1);

    const QUuid first = QUuid::createUuid();
    state.setUser(servedUser());
    state.setIdentity(first);
    QCOMPARE(state.screen(), Screen::MainWindow);
    QVERIFY(state.contentKey().endsWith(first.toString(QUuid::WithoutBraces)));
    // Later counts are relative to this one, so the test does not fix how many key changes signing
    // in takes.
    const qsizetype afterSignIn = keys.size();

    state.setUser(servedUser()); // the same user: nothing to rebuild
    QCOMPARE(keys.size(), afterSignIn);
    state.setIdentity(QUuid::createUuid()); // another sign-in of the same user: a new main window
    QCOMPARE(keys.size(), afterSignIn + 1);
}

void TestRootViewState::reportsOnlyRealChanges()
{
    RootViewState state;
    // Leaves the start-up screen before the spies exist, so that change is not counted.
    state.setRestoring(false);
    QSignalSpy screens(&state, &RootViewState::screenChanged);
    QSignalSpy urls(&state, &RootViewState::finishOnWebUrlChanged);
    QSignalSpy keys(&state, &RootViewState::contentKeyChanged);
    // The key moves before the screen, so a view rebuilt on the key reads the new screen.
    QList<qsizetype> screensSeenAtKey;
    connect(&state, &RootViewState::contentKeyChanged, this, [&] { screensSeenAtKey.append(screens.size()); });

    const QUrl page(QStringLiteral("https://web.example.test/"));
    state.setFinishOnWeb(true, page);
    // Repeats the same values; each count below must stay at 1.
    state.setFinishOnWeb(true, page);
    QCOMPARE(screens.size(), 1);
    QCOMPARE(keys.size(), 1);
    QCOMPARE(urls.size(), 1);
    QCOMPARE(state.finishOnWebUrl(), page);

    state.setFinishOnWeb(false, page); // a cleared step keeps no page
    QCOMPARE(state.finishOnWebUrl(), QUrl());
    QCOMPARE(state.screen(), Screen::SignIn);
    // Each entry is the number of screen signals already sent when the key changed: 0 on entering
    // the web step, 1 on leaving it. Sending the screen first would give 1 and 2.
    QCOMPARE(screensSeenAtKey, (QList<qsizetype>{0, 1}));
}

QTEST_GUILESS_MAIN(TestRootViewState)
#include "tst_RootViewState.moc"
