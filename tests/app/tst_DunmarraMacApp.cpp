#include "app/entry/DunmarraMacApp.h"
#include "app/entry/MacDelegate.h"
#include "app/root/RootViewState.h"
#include "app/root/WindowEnvironment.h"
#include "contacts/store/ContactsStore.h"
#include "coordinator/MacCallCoordinator.h"
#include "coordinator/RegistrationScript.h"
#include "coordinator/registration/Registration.h"
#include "foundation/api/APIClient.h"
#include "foundation/api/ServerAddress.h"
#include "foundation/core/BundleInfo.h"
#include "foundation/core/Detach.h"
#include "foundation/keychain/MemoryKeychain.h"
#include "foundation/records/SessionRecord.h"
#include "foundation/session/QuorvelSession.h"
#include "foundation/session/SessionStorage.h"
#include "platform/CrashFiles.h"
#include "platform/crash/CrashReports.h"
#include "platform/hotkeys/HotKeys.h"
#include "platform/instance/SingleInstance.h"
#include "shell/state/MacShell.h"
#include "startup/StartupWindow.h"
#include "support/Await.h"
#include "support/RequestsSettled.h"
#include "support/StubApiServer.h"
#include "support/TestRegistry.h"
#include "support/session/SessionFixture.h"
#include "support/ui/ShownItems.h"
#include "ui/toasts/MacToasts.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDBusConnection>
#include <QMenu>
#include <QMessageBox>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSslConfiguration>
#include <QTest>
#include <QTimer>
#include <QUuid>

using namespace ostrane;
using namespace ostrane::test;

namespace {

const QString kNamespace = QStringLiteral("test.ostrane.app");
const QString kCallId = QStringLiteral("8F14E45F-CEEA-467F-A0E6-4B2C1A5D0E7C");

/// The account's one shared contact, at a revision.
QJsonObject annJson(int revision)
{
    return QJsonObject{{QStringLiteral("id"), QStringLiteral("c1")},
                       {QStringLiteral("name"), QStringLiteral("Ann")},
                       {QStringLiteral("emails"), QJsonArray{}},
                       {QStringLiteral("numbers"),
                        QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("n1")},
                                               {QStringLiteral("number"), QStringLiteral("+14805550123")},
                                               {QStringLiteral("kind"), QStringLiteral("external")}}}},
                       {QStringLiteral("revision"), revision},
                       {QStringLiteral("updated_at"), QStringLiteral("2030-01-01T12:00:00Z")}};
}

CallEntry callIn(CallState state)
{
    CallEntry entry;
    entry.id = kCallId;
    entry.state = std::move(state);
    return entry;
}

/// Answers the quit alert once it shows with the button of that text, and keeps what it said.
void answerAlert(const QString &button, QStringList *shown)
{
    QTimer::singleShot(10, qApp, [button, shown] {
        auto *alert = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!alert) {
            answerAlert(button, shown);
            return;
        }
        shown->append({alert->text(), alert->informativeText()});
        for (QAbstractButton *each : alert->buttons())
            shown->append(each->text());
        for (QAbstractButton *each : alert->buttons()) {
            if (each->text() == button)
                each->click();
        }
    });
}

} // namespace

/// The application object with its real delegate, offscreen: the window's tasks at each opening
/// and on every change of the signed-in state, and the menu of the menu-bar item.
class TestDunmarraMacApp : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void everyOpeningRestoresTheSession();
    void closingWithASheetOpenKeepsTheApplication_data();
    void closingWithASheetOpenKeepsTheApplication();
    void identityChangeDismissesTheToast();
    void aSignedInUserDeliversCrashReports();
    void menuOpensTheWindowAndQuits();
    void theCoordinatorJoinsTheApplication();
    void quittingAsksWhileACallIsLive_data();
    void quittingAsksWhileACallIsLive();
    void quittingSendsAWaitingRemovalFirst();
    void quittingWaitsForAContactChangeOnItsWay();
    void hotKeysFollowIncomingCallsAndAct();
    void aNotificationClickOpensItsThread();
    void aLaterStartDialsItsLink();

private:
    RootGate::Screen screen() const { return m_app->environment()->rootState()->screen(); }
    /// Puts a session in the keychain, as an earlier run would have left it.
    void saveSession();
    /// Asks the phone pane for its setup sheet and waits until the sheet is open in the window.
    void openSetupSheet();

    std::unique_ptr<StubApiServer> m_server;
    std::shared_ptr<MemoryKeychain> m_keychain;
    std::unique_ptr<DunmarraMacApp> m_app;
    QSslConfiguration m_originalTrust;
};

void TestDunmarraMacApp::init()
{
    // The session never speaks plain HTTP in the app: the stand-in answers over HTTPS.
    m_server = std::make_unique<StubApiServer>(StubApiServer::Transport::Https);
    QVERIFY(m_server->start());
    m_originalTrust = QSslConfiguration::defaultConfiguration();
    QSslConfiguration trusting = m_originalTrust;
    trusting.setCaCertificates(m_server->caCertificates());
    QSslConfiguration::setDefaultConfiguration(trusting);

    m_keychain = std::make_shared<MemoryKeychain>();
    saveSession();
    m_server->route("GET", QStringLiteral("me"), StubResponse::data(SessionFixture::user()));
    m_app = std::make_unique<DunmarraMacApp>(std::make_unique<MacDelegate>(m_keychain, kNamespace));
}

void TestDunmarraMacApp::saveSession()
{
    const SessionStorage storage(m_keychain, keychainBaseQuery(kNamespace + QStringLiteral(".session")));
    await(storage.save(SessionRecord{m_server->baseUrl().toString() + u'/', QStringLiteral("saved-token"),
                                     QStringLiteral("2099-01-01T00:00:00Z")}));
}

void TestDunmarraMacApp::cleanup()
{
    // The registration refresh of a signed-in user finishes before the application goes.
    if (m_app)
        QTRY_VERIFY(!m_app->delegate()->calls()->registration().refreshing());
    m_app.reset();
    // The reads the signed-in user's services started (the own line, the parked calls, the live
    // channel's grant) may still be on their way on a loaded machine: answered before the server
    // goes, each ends; one still open when the last test ends would never end.
    QVERIFY(requestsSettled(20000));
    QSslConfiguration::setDefaultConfiguration(m_originalTrust);
    m_server.reset();
}

void TestDunmarraMacApp::everyOpeningRestoresTheSession()
{
    QVERIFY(m_app->showWindow());
    QPointer<QQuickWindow> first = m_app->window();
    QCOMPARE(first->objectName(), QStringLiteral("main"));
    QCOMPARE(screen(), RootGate::Screen::Startup);
    QTRY_COMPARE(screen(), RootGate::Screen::MainWindow);
    QCOMPARE(m_server->requestsTo("GET", QStringLiteral("me")).size(), 1);
    QCOMPARE(m_server->requests().constFirst().header("Authorization"), QByteArray("Bearer saved-token"));

    // Signed out, the window is closed: that ends its content, not the application. Without a
    // menu-bar item to bring it back, closing it quits.
    m_app->delegate()->session()->end();
    QTRY_COMPARE(screen(), RootGate::Screen::SignIn);
    QCOMPARE(QGuiApplication::quitOnLastWindowClosed(), !m_app->hasMenuBarItem());
    first->close();
    QTRY_VERIFY(!first);
    QVERIFY(!m_app->window());

    // Opened again, the window restores once more: a session saved meanwhile is found.
    saveSession();
    QVERIFY(m_app->showWindow());
    QVERIFY(m_app->window());
    QTRY_COMPARE(m_server->requestsTo("GET", QStringLiteral("me")).size(), 2);
    QTRY_COMPARE(screen(), RootGate::Screen::MainWindow);
}

void TestDunmarraMacApp::openSetupSheet()
{
    QTRY_COMPARE(m_app->delegate()->calls()->unavailableReason().kind, CallingReadiness::Kind::off);
    m_app->delegate()->shell()->setWantsSetup(true);
    // From the window's root item: pop-ups sit on its overlay, beside the content.
    QQuickItem *content = m_app->window()->contentItem();
    QQuickItem *root = content->parentItem() ? content->parentItem() : content;
    QTRY_VERIFY(!everyShown(QStringLiteral("setupSheet"), root).isEmpty());
}

void TestDunmarraMacApp::closingWithASheetOpenKeepsTheApplication_data()
{
    QTest::addColumn<bool>("launchers");
    QTest::newRow("the app's own window") << false;
    // As the program starts: the content goes into the window the start-up screen was drawn in.
    QTest::newRow("the launcher's window") << true;
}

void TestDunmarraMacApp::closingWithASheetOpenKeepsTheApplication()
{
    QFETCH(bool, launchers);
    // Calling is offered and not yet on here: the phone pane's setup sheet can open.
    m_server->route("GET", optionsPath, StubResponse::data(optionsJson(true, true)));
    if (launchers) {
        auto engine = std::make_unique<QQmlEngine>();
        engine->addImportPath(QStringLiteral("qrc:/"));
        auto *window = new StartupWindow;
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        m_app->adoptWindow(window, std::move(engine));
    }
    QVERIFY(m_app->showWindow());
    QTRY_COMPARE(screen(), RootGate::Screen::MainWindow);
    openSetupSheet();
    QVERIFY(!QTest::currentTestFailed());

    // The desktop closes the window with the sheet still on it: the window goes, its sheet with
    // it, and the application stays. Nothing of its QML is left to complain about a window gone.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("^qrc:/")));
    QPointer<QQuickWindow> first = m_app->window();
    first->close();
    QTRY_VERIFY(!first);
    QVERIFY(!m_app->window());

    // Opened again, the window is whole: signed in, and its sheets open.
    QVERIFY(m_app->showWindow());
    QVERIFY(QTest::qWaitForWindowExposed(m_app->window()));
    QTRY_COMPARE(screen(), RootGate::Screen::MainWindow);
    openSetupSheet();
}

void TestDunmarraMacApp::identityChangeDismissesTheToast()
{
    QVERIFY(m_app->showWindow());
    QTRY_COMPARE(screen(), RootGate::Screen::MainWindow);
    MacToasts *toasts = m_app->toasts();
    toasts->show(QStringLiteral("Saved."), false);
    QVERIFY(toasts->showing());
    QVERIFY(toasts->hide());

    // Signing out takes a new identity: the toast of the earlier state goes, with its wait.
    m_app->delegate()->session()->end();
    QTRY_VERIFY(!toasts->showing());
    QVERIFY(!toasts->hide());
    QCOMPARE(screen(), RootGate::Screen::SignIn);
}

void TestDunmarraMacApp::aSignedInUserDeliversCrashReports()
{
    // A report the crash handler left since the last run, in the application's own folder.
    const BundleInfo bundle = BundleInfo::load();
    const CrashReports::Setup setup = CrashReports::forBundle(bundle);
    QSettings().setValue(QLatin1String(CrashReports::kMarkKey), QDateTime::currentDateTimeUtc().addSecs(-600));
    QJsonObject header = crashHeader();
    header[QStringLiteral("bundleID")] = setup.bundleID;
    const QString file = setup.folder + u'/' + setup.executable + QStringLiteral("-1-2.ips");
    QVERIFY(writeCrashFile(file, crashFileBytes(header, crashBody()), QDateTime::currentDateTimeUtc()));
    m_server->route("POST", QStringLiteral("app-crashes"), StubResponse::data(QJsonObject{}));

    // The restored session's user is signed in: the report goes with that user's token.
    QVERIFY(m_app->showWindow());
    QTRY_COMPARE(m_server->requestsTo("POST", QStringLiteral("app-crashes")).size(), 1);
    QCOMPARE(m_server->requestsTo("POST", QStringLiteral("app-crashes")).constFirst().header("Authorization"),
             QByteArray("Bearer saved-token"));
    QTRY_VERIFY(!QFile::exists(file));
}

void TestDunmarraMacApp::theCoordinatorJoinsTheApplication()
{
    MacCallCoordinator *calls = m_app->delegate()->calls();
    QVERIFY(calls);
    QCOMPARE(calls->session(), m_app->delegate()->session());
    QCOMPARE(calls->toasts(), m_app->toasts());
    QCOMPARE(m_app->environment()->calls(), calls);
    QCOMPARE(m_app->delegate()->media(), &calls->media());
    QVERIFY(!calls->fakes());
    // The session asks the coordinator for the registration's expiry: none is held.
    QVERIFY(!calls->registrationExpiry(SessionRecord{}));
}

void TestDunmarraMacApp::menuOpensTheWindowAndQuits()
{
    QMenu *menu = m_app->menuBarMenu();
    QVERIFY(menu);
    QStringList titles;
    for (const QAction *action : menu->actions())
        titles.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    QCOMPARE(titles,
             (QStringList{QStringLiteral("Open Ostrane"), QStringLiteral("Check for updates…"), QStringLiteral("-"),
                          QStringLiteral("Quit Ostrane")}));
    QCOMPARE(menu->actions().constLast()->shortcut(), QKeySequence(QKeySequence::Quit));

    // "Open Ostrane" opens the closed window, whose content restores the session.
    QVERIFY(!m_app->window());
    menu->actions().constFirst()->trigger();
    QVERIFY(m_app->window());
    QVERIFY(QTest::qWaitForWindowExposed(m_app->window()));
    QTRY_COMPARE(screen(), RootGate::Screen::MainWindow);
    QCOMPARE(m_server->requestsTo("GET", QStringLiteral("me")).size(), 1);

    // With nothing live, quitting is not held up.
    QVERIFY(m_app->delegate()->applicationShouldTerminate());
}

void TestDunmarraMacApp::quittingAsksWhileACallIsLive_data()
{
    QTest::addColumn<CallState>("state");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("quits");
    CallState::Active active;
    active.callId = kCallId;
    CallState::Ringing ringing;
    ringing.callId = kCallId;
    CallState::Ending ending;
    ending.callId = kCallId;
    QTest::newRow("active, kept") << CallState(active) << QStringLiteral("Cancel") << false;
    QTest::newRow("ringing, ended") << CallState(ringing) << QStringLiteral("End call and quit") << true;
    // A call already ending asks nothing, and is hung up with the rest.
    QTest::newRow("ending") << CallState(ending) << QString() << true;
}

void TestDunmarraMacApp::quittingAsksWhileACallIsLive()
{
    QFETCH(CallState, state);
    QFETCH(QString, answer);
    QFETCH(bool, quits);
    MacCallCoordinator *calls = m_app->delegate()->calls();
    calls->setCalls({callIn(state)});
    const APIClient client(ServerAddress::parse(m_server->baseUrl().toString(), true), QStringLiteral("credential"));
    calls->setLives({{kCallId, std::make_shared<MacCallCoordinator::LiveCall>(kCallId, client)}});

    QStringList shown;
    if (!answer.isEmpty())
        answerAlert(answer, &shown);
    QCOMPARE(m_app->delegate()->applicationShouldTerminate(), quits);
    if (!answer.isEmpty()) {
        QCOMPARE(shown,
                 (QStringList{QStringLiteral("End the call and quit?"),
                              QStringLiteral("Quitting hangs up. Calls from this computer stay set up for next time."),
                              QStringLiteral("End call and quit"), QStringLiteral("Cancel")}));
    }
    // Quitting hangs up every call this computer is connected to; keeping it keeps them all.
    QCOMPARE(calls->lives().contains(kCallId), !quits);
    if (quits) {
        // The hang-up goes on without the quit waiting for it; here it runs to the end.
        QTRY_VERIFY_WITH_TIMEOUT(calls->calls().isEmpty(), 10000);
        return;
    }
    if (m_app->hasMenuBarItem())
        return;
    // Without a menu-bar item closing the window quits: it asks the same way.
    shown.clear();
    answerAlert(answer, &shown);
    QVERIFY(!m_app->environment()->mayCloseWindow());
    QCOMPARE(shown.size(), 4);
    QVERIFY(calls->lives().contains(kCallId));
}

void TestDunmarraMacApp::quittingSendsAWaitingRemovalFirst()
{
    QVERIFY(m_app->showWindow());
    QTRY_COMPARE(screen(), RootGate::Screen::MainWindow);
    const QString contacts = QStringLiteral("tenants/t1/contacts");
    m_server->route("GET", contacts, StubResponse::data(QJsonArray{annJson(1)}));
    m_server->route("DELETE", contacts + QStringLiteral("/c1"), StubResponse::data(QJsonValue::Null).withDelay(200));
    ContactsStore *store = m_app->delegate()->contacts();
    await(store->refresh());
    QVERIFY2(store->loaded(), qPrintable(store->refreshErrorText()));
    store->scheduleRemoval(ContactRemoval::deleting(store->saved().constFirst()));
    QVERIFY(store->waiting());

    int terminated = 0;
    qsizetype sentWhenTerminated = -1;
    m_app->setTerminate([&] {
        ++terminated;
        sentWhenTerminated = m_server->requestsTo("DELETE", contacts + QStringLiteral("/c1")).size();
    });
    // Nothing is live, so quitting goes ahead; the removal inside its window goes out first.
    QVERIFY(m_app->quit());
    QTRY_COMPARE(terminated, 1);
    QCOMPARE(sentWhenTerminated, 1);
    QVERIFY(!store->waiting());
}

void TestDunmarraMacApp::quittingWaitsForAContactChangeOnItsWay()
{
    QVERIFY(m_app->showWindow());
    QTRY_COMPARE(screen(), RootGate::Screen::MainWindow);
    const QString contacts = QStringLiteral("tenants/t1/contacts");
    m_server->route("GET", contacts, StubResponse::data(QJsonArray{annJson(1)}));
    m_server->route("PATCH", contacts + QStringLiteral("/c1"), StubResponse::data(annJson(2)).withDelay(1500));
    ContactsStore *store = m_app->delegate()->contacts();
    await(store->refresh());
    QVERIFY2(store->loaded(), qPrintable(store->refreshErrorText()));
    detach(store->rename(store->saved().constFirst(), QStringLiteral("Ann Lee")));
    QTRY_COMPARE(m_server->requestsTo("PATCH", contacts + QStringLiteral("/c1")).size(), 1);

    // The application ends only once the change's answer is in, well within the quit's wait.
    int terminated = 0;
    qint64 revisionWhenTerminated = 0;
    m_app->setTerminate([&] {
        ++terminated;
        revisionWhenTerminated = store->saved().constFirst().revision;
    });
    QVERIFY(m_app->quit());
    QCOMPARE(terminated, 0);
    QTRY_COMPARE_WITH_TIMEOUT(terminated, 1, DunmarraMacApp::kQuitWaitSeconds * 1000);
    QCOMPARE(revisionWhenTerminated, 2);
}

void TestDunmarraMacApp::hotKeysFollowIncomingCallsAndAct()
{
    MacDelegate *delegate = m_app->delegate();
    HotKeys *keys = delegate->hotKeys();
    QCOMPARE(m_app->environment()->hotKeys(), keys);
    QVERIFY(!keys->on());
    // The coordinator switches them with its incoming-call connection.
    delegate->calls()->onAttached()(true);
    QVERIFY(keys->on());
    delegate->calls()->onAttached()(false);
    QVERIFY(!keys->on());

    // Nothing rings and no call is up: answer, decline and hang up change nothing.
    MacShell *shell = delegate->shell();
    shell->setSection(MacShell::Section::team);
    delegate->performHotKey(HotKeys::Action::answer);
    delegate->performHotKey(HotKeys::Action::decline);
    delegate->performHotKey(HotKeys::Action::hangUp);
    QCOMPARE(shell->section(), MacShell::Section::team);
    QVERIFY(!m_app->window());

    QGuiApplication::clipboard()->setText(QStringLiteral("(480) 555-0123"));
    delegate->performHotKey(HotKeys::Action::dial);
    QVERIFY(shell->dialRequest());
    QCOMPARE(shell->dialRequest()->number, QStringLiteral("4805550123"));
    QCOMPARE(shell->section(), MacShell::Section::phone);
    QVERIFY(m_app->window());
    QTRY_COMPARE(screen(), RootGate::Screen::MainWindow);
}

void TestDunmarraMacApp::aNotificationClickOpensItsThread()
{
    m_app->delegate()->openThreadFromNotification(QStringLiteral("T-42"));
    MacShell *shell = m_app->delegate()->shell();
    QCOMPARE(shell->section(), MacShell::Section::messages);
    QVERIFY(shell->threadRequest());
    QCOMPARE(shell->threadRequest()->id, QStringLiteral("T-42"));
    QVERIFY(m_app->window());
    QTRY_COMPARE(screen(), RootGate::Screen::MainWindow);
}

void TestDunmarraMacApp::aLaterStartDialsItsLink()
{
    // Two connections to the private bus: this run's, and that of the later start.
    const QString name = kNamespace + QStringLiteral(".i") + QUuid::createUuid().toString(QUuid::Id128);
    SingleInstance running(QDBusConnection::sessionBus(), name);
    QCOMPARE(running.claim(), SingleInstance::Claim::first);
    // As the program passes what later starts hand over on to the app.
    connect(&running, &SingleInstance::opened, m_app.get(), &DunmarraMacApp::openArguments);

    MacShell *shell = m_app->delegate()->shell();
    shell->setSection(MacShell::Section::team);
    SingleInstance later(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("later-start")),
                         name);
    QCOMPARE(later.claim(), SingleInstance::Claim::running);
    // Only phone links dial; anything else handed over is ignored, as on the command line.
    QVERIFY(later.handOver(
        {QStringLiteral("https://example.test/tel:5"), QStringLiteral("tel:+1%20480%20555%200123;ext=204")}));
    QTRY_VERIFY(shell->dialRequest());
    QCOMPARE(shell->dialRequest()->number, QStringLiteral("+14805550123"));
    QCOMPARE(shell->dialRequest()->extension, std::optional<QString>(QStringLiteral("204")));
    QCOMPARE(shell->section(), MacShell::Section::phone);
    QVERIFY(m_app->window());
    QTRY_COMPARE(screen(), RootGate::Screen::MainWindow);
    QDBusConnection::disconnectFromBus(QStringLiteral("later-start"));
}

OSTRANE_TEST_MAIN(TestDunmarraMacApp)
#include "tst_DunmarraMacApp.moc"
