/*
 * Loads the application's Main.qml against a stub HTTP server and checks what a person would see
 * and do, finding visible items by objectName and sending mouse and key events. Before each test
 * init() makes a new server, session and update verdict; the test then routes replies, calls
 * load() to build the window, and changes the session or the verdict to move the screens. load()
 * hands out raw pointers, so a test that needs another session puts it in place first. The
 * scheduler, also passed to the window's environment, lets a test move time by hand. cleanup()
 * fails a test whose QML warned and takes the objects down from the window to the server.
 */
#include "app/root/RootActions.h"
#include "app/root/WindowEnvironment.h"
#include "foundation/api/AppUpdate.h"
#include "foundation/api/ServiceStatus.h"
#include "foundation/keychain/MemoryKeychain.h"
#include "foundation/records/SessionRecord.h"
#include "foundation/session/QuorvelSession.h"
#include "platform/keychain/SecretServiceKeychain.h"
#include "platform/update/PackageInstaller.h"
#include "platform/update/Updates.h"
#include "shell/state/MacShell.h"
#include "support/Await.h"
#include "support/RequestsSettled.h"
#include "support/StubApiServer.h"
#include "support/TestRegistry.h"
#include "support/calling/ManualScheduler.h"
#include "support/platform/StandInSecretService.h"
#include "support/session/AIConsentReplies.h"
#include "support/ui/FocusWalk.h"
#include "support/ui/ShownItems.h"
#include "ui/style/Theme.h"
#include "ui/toasts/MacToasts.h"

#include <QAccessible>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSettings>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace ostrane;
using namespace ostrane::test;

namespace {

// Fixes all fields except the three the gates are tested with. A services value of nullopt is not
// the same as a list: a business user with nullopt reaches the main window, while one whose list
// holds just "messaging" stays at the account gate.
QuorvelUser user(QString type, AccountKind kind, std::optional<QList<QString>> services)
{
    QuorvelUser u;
    u.user_id = QStringLiteral("u-1");
    u.user_type = std::move(type);
    u.person_name = QStringLiteral("Ana Lima");
    u.tenant.id = QStringLiteral("t-1");
    u.tenant.kind = kind;
    u.tenant.name = QStringLiteral("Harbour Dental");
    u.tenant.active_services = std::move(services);
    u.partner.name = QStringLiteral("Northwind Voice");
    return u;
}

/// The process trusts the https stand-in's authority until the returned guard goes.
auto trustUntilDone(const StubApiServer &server)
{
    QSslConfiguration trusting = QSslConfiguration::defaultConfiguration();
    const QSslConfiguration original = trusting;
    // Replaces the whole list of authorities rather than adding to it, so until the guard goes,
    // new connections accept certificates from this server's authority alone.
    trusting.setCaCertificates(server.caCertificates());
    QSslConfiguration::setDefaultConfiguration(trusting);
    // The original is captured by value because the guard outlives this function. The caller has
    // to keep the guard in a named variable; dropped at once, it would restore the old
    // configuration before the first request.
    return qScopeGuard([original] { QSslConfiguration::setDefaultConfiguration(original); });
}

// The address is read from the server at the time of the call, so the server has to be running
// first. The far expiry date keeps the tests independent of the day they run on.
SessionRecord record(const StubApiServer &server, const QString &token)
{
    return {server.baseUrl().toString(), token, QStringLiteral("2099-01-01T00:00:00Z")};
}

} // namespace

/// The real main window offscreen, with a real session, update verdict and notice: which screen
/// the gates show, the gates' buttons, the notice bars and the blocking update card.
class TestRootView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs init() before and cleanup() after each test function, and around each row of a
    // data-driven one, so a row starts with its own window, session and server.
    void init();
    void cleanup();
    void launchShowsStartupThenSignIn();
    void firstFrameDrawsTheStartupScreenAlone_data();
    void firstFrameDrawsTheStartupScreenAlone();
    void signInByKeyboard();
    void restoreAndSignInCanBeCancelled();
    void signInShowsItWaitsForTheKeyring_data();
    void signInShowsItWaitsForTheKeyring();
    void startupShowsItWaitsForTheKeyring_data();
    void startupShowsItWaitsForTheKeyring();
    void gatesFollowTheSession_data();
    void gatesFollowTheSession();
    void finishOnWebSignOutSendsNothing();
    void mainWindowIsBuiltAnewPerSignIn();
    void noticeBarsSitAboveTheContent();
    void accountGateSignsOutQuietly_data();
    void accountGateSignsOutQuietly();
    void requiredUpdateBlocksAndRechecksUntilLifted();
    void updateAsksTheUpdaterFirstThenTheLink();
    void aiQuestionIsAskedOverTheWindow();
    void settingsShowTheAIFeaturesGroup();

private:
    // Returns null when nothing of that name is visible, which is how the tests check that
    // something is absent. Code that dereferences the result waits for the item first.
    QQuickItem *shown(const QString &objectName) const;
    // A check that fails inside this helper, as in the other helpers, ends the helper and marks
    // the test as failed, but the calling test function runs on.
    void click(const QString &objectName);
    void type(const QString &text);
    /// Saves what the window shows under <build>/tests/screens, to be looked at.
    void saveScreen(const QString &name);
    // An empty apiBaseURL stands for the address of m_server, and a null updates gives the window
    // no updater. The caller keeps ownership of both objects, which have to live until cleanup()
    // has taken the window down.
    void load(AppUpdate *appUpdate, QString apiBaseURL = {}, Updates *updates = nullptr);

    // One directory for the whole run: the AppUpdate that init() makes opens the same defaults.ini
    // in it for every test.
    QTemporaryDir m_settingsDir;
    std::unique_ptr<StubApiServer> m_server;
    // Shared with the session made in init(). The keyring tests make their own session over
    // SecretServiceKeychain and leave this one aside.
    std::shared_ptr<MemoryKeychain> m_keychain;
    // The window's environment holds this as a raw pointer, so it may be replaced before load()
    // but not after it.
    std::unique_ptr<QuorvelSession> m_session;
    std::unique_ptr<MacToasts> m_toasts;
    // Held by value and so the same object for all tests, which is why init() sets its section
    // back.
    MacShell m_shell;
    // The verdict most tests use, changed by calling apply(). The re-check test takes the
    // process-wide AppUpdate::shared() instead.
    std::unique_ptr<AppUpdate> m_ownUpdate;
    std::unique_ptr<ServiceStatus> m_serviceStatus;
    // Shared with the environment. Its time moves by advance(), counted in seconds, so a 30-second
    // wait can be tested without waiting.
    std::shared_ptr<ManualScheduler> m_scheduler;
    /// The application's updater, when a test gives the window one.
    std::unique_ptr<Updates> m_updates;
    std::unique_ptr<WindowEnvironment> m_environment;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    // Created by the engine's load(), but deleted by hand in cleanup() before the engine goes.
    // Null outside a test.
    QQuickWindow *m_window = nullptr;
    // Filled through the engine's warnings signal from load() on; a single entry is enough for
    // cleanup() to fail the test.
    QList<QQmlError> m_warnings;
    /// Called with the window as soon as it is made, before its first frame.
    std::function<void(QQuickWindow *)> m_made;
};

void TestRootView::init()
{
    m_server = std::make_unique<StubApiServer>();
    QVERIFY(m_server->start());
    m_keychain = std::make_shared<MemoryKeychain>();
    // The server above is made without the Https transport, hence the option that lets the session
    // talk plain http locally.
    m_session = std::make_unique<QuorvelSession>(QuorvelSession::Options{.allowLocalHTTP = true}, m_keychain);
    m_toasts = std::make_unique<MacToasts>();
    m_shell.setSection(MacShell::Section::phone);
    // The settings live in an ini file inside the temporary directory, so this verdict neither
    // reads nor changes the preferences of the person running the tests.
    m_ownUpdate = std::make_unique<AppUpdate>(
        std::nullopt,
        std::make_unique<QSettings>(m_settingsDir.filePath(QStringLiteral("defaults.ini")), QSettings::IniFormat));
    m_serviceStatus = std::make_unique<ServiceStatus>();
    m_scheduler = std::make_shared<ManualScheduler>();
    // The test object is the same for the whole run, so warnings and the window hook of the test
    // before have to be dropped here.
    m_warnings.clear();
    m_made = nullptr;
}

// Builds the environment first, then an engine that gets it as a property, and returns once the
// window is exposed. From there on a test can look items up and send events.
void TestRootView::load(AppUpdate *appUpdate, QString apiBaseURL, Updates *updates)
{
    if (apiBaseURL.isEmpty())
        apiBaseURL = m_server->baseUrl().toString();
    m_environment =
        std::make_unique<WindowEnvironment>(WindowEnvironment::Objects{.session = m_session.get(),
                                                                       .toasts = m_toasts.get(),
                                                                       .appUpdate = appUpdate,
                                                                       .serviceStatus = m_serviceStatus.get(),
                                                                       .shell = &m_shell,
                                                                       .updates = updates,
                                                                       .apiBaseURL = apiBaseURL,
                                                                       .linkDomain = QStringLiteral("example.test")},
                                            m_scheduler);
    m_engine = std::make_unique<QQmlApplicationEngine>();
    m_engine->addImportPath(QStringLiteral("qrc:/"));
    // Connected before load(), so that warnings raised while Main.qml is being created count as
    // well.
    connect(m_engine.get(), &QQmlEngine::warnings, this, [this](const QList<QQmlError> &w) { m_warnings += w; });
    // An initial property is set while the root object is being created, so the QML finds its
    // environment there from the start and not only after load() has returned.
    m_engine->setInitialProperties({{QStringLiteral("environment"), QVariant::fromValue(m_environment.get())}});
    m_engine->load(QUrl(QStringLiteral("qrc:/Ostrane/App/Main.qml")));
    // The engine reports a QML file it cannot load by an empty list of root objects, not by a
    // return value. The check also keeps constFirst() below off an empty list.
    QCOMPARE(m_engine->rootObjects().size(), 1);
    m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().constFirst());
    QVERIFY(m_window);
    // Has to come before the wait below: that wait runs the event loop, and the first frame may be
    // drawn during it.
    if (m_made)
        m_made(m_window);
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
}

void TestRootView::cleanup()
{
    // The message can be built even when the check holds, so the inner condition keeps
    // constFirst() from being called on an empty list.
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.isEmpty() ? QString() : m_warnings.constFirst().toString()));
    // A test that ended before load() has no engine.
    if (m_engine)
        disconnect(m_engine.get(), nullptr, this, nullptr); // what the teardown says is no finding
    delete m_window; // while the objects it shows still exist
    m_window = nullptr;
    // From here on each object goes before the ones it was built on: the engine before the
    // environment, the environment before the updater and session it points to, and the session
    // before the server it talks to.
    m_engine.reset();
    m_environment.reset();
    m_updates.reset();
    m_session.reset();
    m_server.reset();
}

QQuickItem *TestRootView::shown(const QString &objectName) const
{
    // From the window's root item: pop-ups sit on its overlay, beside the content.
    QQuickItem *top =
        m_window->contentItem()->parentItem() ? m_window->contentItem()->parentItem() : m_window->contentItem();
    // The search runs anew on each call, which is what lets the QTRY macros wait on it. A pointer
    // kept from an earlier call may belong to a screen that has since gone.
    const QList<QQuickItem *> all = everyShown(objectName, top);
    return all.isEmpty() ? nullptr : all.constFirst();
}

// Refuses a missing or disabled item, so a test cannot appear to press a button that a person
// could not press.
void TestRootView::click(const QString &objectName)
{
    QQuickItem *item = shown(objectName);
    QVERIFY2(item, qPrintable(objectName));
    QVERIFY(item->isEnabled());
    // Clicks the middle of the item in window coordinates: an unscaled item of 100 by 40 with its
    // corner at (20, 300) in the scene is clicked at (70, 320).
    QTest::mouseClick(m_window, Qt::LeftButton, {},
                      item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
}

// The keys go to the window and land in whatever has the focus, so callers wait for the right
// field first. toLatin1() gives 0 for a character outside Latin-1, which limits the texts to that
// set.
void TestRootView::type(const QString &text)
{
    for (const QChar character : text)
        QTest::keyClick(m_window, character.toLatin1());
}

void TestRootView::saveScreen(const QString &name)
{
    QTest::qWait(50); // let the last change reach the scene
    // Starts from the directory of the test program, not from the current one, so the pictures end
    // up in the same place however the test is launched.
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/../screens");
    // Saving an image does not create directories, so the folder has to exist beforehand. It is no
    // error if it already does.
    QDir().mkpath(folder);
    // A picture that cannot be written fails the test. The name "sign-in-error" becomes
    // root-sign-in-error.png.
    QVERIFY(m_window->grabWindow().save(folder + QStringLiteral("/root-") + name + QStringLiteral(".png")));
}

void TestRootView::launchShowsStartupThenSignIn()
{
    // Nothing has told the session that restoring is over, so the start-up screen stays until
    // setRestoring(false) further down.
    load(m_ownUpdate.get());
    QVERIFY(shown(QStringLiteral("startupScreen")));
    QVERIFY(shown(QStringLiteral("startupProgress")));
    QVERIFY(!shown(QStringLiteral("signInScreen")));
    // Assistive technology finds the spinner in the window's tree by its role, with what it says.
    const std::function<QAccessibleInterface *(QAccessibleInterface *)> indicatorIn =
        [&indicatorIn](QAccessibleInterface *node) -> QAccessibleInterface * {
        // The node itself is looked at before its children, and these in order, so the first
        // indicator met on the way down is returned. The lambda sits in a std::function because it
        // calls itself by name.
        if (node->role() == QAccessible::Indicator)
            return node;
        for (int index = 0; index < node->childCount(); ++index) {
            if (QAccessibleInterface *found = indicatorIn(node->child(index)))
                return found;
        }
        return nullptr;
    };
    // Waited for here because the next statement calls text() on the result, which is null until
    // the indicator is in the tree.
    QTRY_VERIFY(indicatorIn(QAccessible::queryAccessibleInterface(m_window)));
    QCOMPARE(indicatorIn(QAccessible::queryAccessibleInterface(m_window))->text(QAccessible::Name),
             QStringLiteral("Restoring your session"));

    // Ends the restore with no session adopted, which leaves the gates with the sign-in screen.
    m_session->setRestoring(false);
    QTRY_VERIFY(shown(QStringLiteral("signInScreen")));
    QVERIFY(!shown(QStringLiteral("startupScreen")));
    // The focus starts in the username field; "Sign in" waits for both fields.
    QTRY_VERIFY(shown(QStringLiteral("username"))->hasActiveFocus());
    QVERIFY(!shown(QStringLiteral("signIn"))->isEnabled());
    QVERIFY(shown(QStringLiteral("forgotPassword")));
    QVERIFY(!shown(QStringLiteral("signInError")));
    QVERIFY(!shown(QStringLiteral("retrySavedSession")));
    // The tagline is one line where the window has room for it, not a last word on its own.
    QTRY_COMPARE(shown(QStringLiteral("signInTagline"))->property("lineCount").toInt(), 1);

    // A session lost elsewhere shows its text at once, with the retry offer under it.
    m_session->setError(QStringLiteral("Unlock your device to restore your session."));
    m_session->setCanRetryRestore(true);
    QTRY_VERIFY(shown(QStringLiteral("signInError")));
    QCOMPARE(shown(QStringLiteral("signInError"))->property("text").toString(),
             QStringLiteral("Unlock your device to restore your session."));
    QVERIFY(shown(QStringLiteral("retrySavedSession")));
    // y() is relative to the parent, so this comparison has a meaning only while both items sit in
    // the same parent.
    QTRY_VERIFY(shown(QStringLiteral("retrySavedSession"))->y() > shown(QStringLiteral("signInError"))->y());
    saveScreen(QStringLiteral("sign-in-error"));
}

void TestRootView::firstFrameDrawsTheStartupScreenAlone_data()
{
    // Says how the start-up ends: by adopting a session when true, by finishing the restore
    // without one when false. The other column names the screen expected next.
    QTest::addColumn<bool>("saved");
    QTest::addColumn<QString>("next");
    QTest::newRow("nobody saved") << false << QStringLiteral("signInScreen");
    QTest::newRow("a saved session") << true << QStringLiteral("mainWindow");
}

void TestRootView::firstFrameDrawsTheStartupScreenAlone()
{
    QFETCH(bool, saved);
    QFETCH(QString, next);
    // Read as each frame is drawn: what the first frame held (the start-up screen, and neither
    // text nor controls: the menu bar, the root view and their fonts come after it), and which
    // screen every frame showed until the next one.
    QStringList firstFrame;
    QStringList firstFrameTexts;
    QStringList frames;
    // Goes through m_made because a handler connected after load() would miss the first frame,
    // which may be drawn while load() waits for the window.
    m_made = [&](QQuickWindow *window) {
        connect(window, &QQuickWindow::frameSwapped, this, [&, window] {
            QList<QQuickItem *> pending{window->contentItem()};
            QStringList screens;
            // Walks the items breadth first: one is taken from the front of the list and its
            // children are added at the end.
            while (!pending.isEmpty()) {
                QQuickItem *item = pending.takeFirst();
                // An empty list of frames marks the first one. Its items are noted before
                // visibility is looked at, so even a hidden text or control fails the test:
                // creating it would already have cost time before the first frame.
                if (frames.isEmpty()) {
                    firstFrame << item->objectName();
                    // The classes are matched by name, which needs none of Qt Quick's private
                    // headers. inherits() follows the base classes too, so a QML type built on one
                    // of them is also found.
                    for (const char *kind : {"QQuickText", "QQuickTextInput", "QQuickTextEdit", "QQuickControl"}) {
                        if (item->inherits(kind))
                            firstFrameTexts << QString::fromLatin1(item->metaObject()->className());
                    }
                }
                // What lies under a hidden item cannot be seen either, so its children are not
                // queued.
                if (!item->isVisible())
                    continue;
                if (item->objectName() == u"startupScreen" || item->objectName() == next)
                    screens << item->objectName();
                pending += item->childItems();
            }
            // Over the others, the start-up screen is what is seen while it shows.
            frames << (screens.contains(u"startupScreen"_qs) ? u"startupScreen"_qs : screens.join(u'+'));
        });
    };
    load(m_ownUpdate.get());
    // The handler has to have run once before the lists of the first frame can be judged; until
    // then both are empty, and an empty list of texts would pass.
    QTRY_VERIFY(!frames.isEmpty());
    QVERIFY(firstFrame.contains(QStringLiteral("startupScreen")));
    QVERIFY(firstFrame.contains(QStringLiteral("startupProgress")));
    QVERIFY2(firstFrameTexts.isEmpty(), qPrintable(firstFrameTexts.join(u", ")));

    // The gates' next screen takes over from the start-up screen with no other frame between.
    if (saved)
        m_session->adopt(record(*m_server, QStringLiteral("tok")),
                         user(QStringLiteral("tenant"), AccountKind::business, std::nullopt));
    else
        m_session->setRestoring(false);
    QTRY_VERIFY(shown(next));
    // An item can already be visible while the frame that draws it is still to come, so the last
    // recorded frame is waited for as well.
    QTRY_VERIFY(frames.constLast() == next);
    // Keeps the first of each entry: startupScreen, startupScreen, mainWindow, mainWindow becomes
    // startupScreen, mainWindow. A frame showing neither screen was recorded as an empty string,
    // which stays in the list and fails the comparison below.
    frames.removeDuplicates();
    QCOMPARE(frames, (QStringList{QStringLiteral("startupScreen"), next}));
    QVERIFY(!shown(QStringLiteral("startupScreen")));
}

void TestRootView::signInByKeyboard()
{
    // Long enough that the account's button has to cut it short.
    const QString longName =
        QStringLiteral("Harbour Dental and Orthodontics of the Greater Metropolitan Area, Northwest");
    // The reply carries no token but two accounts to choose from, so a login leads to the account
    // list instead of the main window.
    m_server->route("POST", QStringLiteral("auth/login"),
                    StubResponse::data(
                        QJsonObject{{QStringLiteral("requires_tenant_selection"), true},
                                    {QStringLiteral("tenants"),
                                     QJsonArray{QJsonObject{{QStringLiteral("tenant_id"), QStringLiteral("t-1")},
                                                            {QStringLiteral("name"), QStringLiteral("Harbour Dental")}},
                                                QJsonObject{{QStringLiteral("tenant_id"), QStringLiteral("t-2")},
                                                            {QStringLiteral("name"), longName}}}}}));
    load(m_ownUpdate.get());
    m_session->setRestoring(false);
    // The first half guards the second, as shown() is null until the sign-in screen exists.
    // QTRY_VERIFY evaluates the whole expression again at each attempt.
    QTRY_VERIFY(shown(QStringLiteral("username")) && shown(QStringLiteral("username"))->hasActiveFocus());

    // Return in the username field moves on; Return with a field empty signs nothing in.
    type(QStringLiteral("ana"));
    QTest::keyClick(m_window, Qt::Key_Return);
    QTRY_VERIFY(shown(QStringLiteral("password"))->hasActiveFocus());
    QTest::keyClick(m_window, Qt::Key_Return);
    // Gives a request sent by mistake the time to reach the server; without this the empty list
    // below would prove little.
    QVERIFY(requestsSettled());
    QVERIFY(m_server->requests().isEmpty());

    // Both filled: Tab goes on to "Sign in" and the link, each showing its focus, and back.
    type(QStringLiteral("pw"));
    const auto ringShown = [this](const QString &objectName) { return focusRingShown(shown(objectName)); };
    for (const QString &next : {QStringLiteral("signIn"), QStringLiteral("forgotPassword")}) {
        QTest::keyClick(m_window, Qt::Key_Tab);
        QTRY_VERIFY2(shown(next)->hasActiveFocus(), qPrintable(next));
        QVERIFY(ringShown(next));
    }
    saveScreen(QStringLiteral("sign-in-focus"));
    // Two steps back: from the "forgotPassword" link to "signIn", and from there to "password".
    QTest::keyClick(m_window, Qt::Key_Backtab);
    QTest::keyClick(m_window, Qt::Key_Backtab);
    QTRY_VERIFY(shown(QStringLiteral("password"))->hasActiveFocus());
    QVERIFY(ringShown(QStringLiteral("password")));
    QVERIFY(!ringShown(QStringLiteral("signIn")));

    // Return signs in, and the account list takes the keyboard and shows it.
    QTest::keyClick(m_window, Qt::Key_Return);
    QTRY_VERIFY(shown(QStringLiteral("account_t-1")));
    QTRY_VERIFY(shown(QStringLiteral("account_t-1"))->hasActiveFocus());
    QVERIFY(ringShown(QStringLiteral("account_t-1")));
    // A long account name ends in an ellipsis inside its button.
    QQuickItem *longAccount = shown(QStringLiteral("account_t-2"));
    // The label is found by its text. Cutting it short changes what is drawn and not the text
    // property, so the full name still matches.
    const auto labels = longAccount->findChildren<QQuickItem *>();
    const auto label = std::find_if(labels.cbegin(), labels.cend(),
                                    [&](const QQuickItem *item) { return item->property("text") == longName; });
    QVERIFY(label != labels.cend());
    QTRY_VERIFY((*label)->property("truncated").toBool());
    // The label's right edge is mapped into the button's coordinates: a label that starts at 12
    // and is 200 wide ends at 212, and the button must be at least that wide.
    QVERIFY((*label)->mapRectToItem(longAccount, (*label)->boundingRect()).right() <= longAccount->width());
    saveScreen(QStringLiteral("account-choice"));
    QCOMPARE(m_server->requestsTo("POST", QStringLiteral("auth/login")).size(), 1);

    // Another login: the form is back with the username kept and the keyboard in the password.
    click(QStringLiteral("useAnotherLogin"));
    QTRY_VERIFY(shown(QStringLiteral("password")) && shown(QStringLiteral("password"))->hasActiveFocus());
    QCOMPARE(shown(QStringLiteral("username"))->property("text").toString(), QStringLiteral("ana"));
    // The username is kept for the next attempt, the password is not.
    QCOMPARE(shown(QStringLiteral("password"))->property("text").toString(), QString());
    type(QStringLiteral("other"));
    QTest::keyClick(m_window, Qt::Key_Return);
    QTRY_COMPARE(m_server->requestsTo("POST", QStringLiteral("auth/login")).size(), 2);
    // Compares the whole body, so an extra field would fail as well. It also shows that the kept
    // username is what gets sent, not just what is displayed.
    QCOMPARE(
        QJsonDocument::fromJson(m_server->requestsTo("POST", QStringLiteral("auth/login")).constLast().body).object(),
        (QJsonObject{{QStringLiteral("username"), QStringLiteral("ana")},
                     {QStringLiteral("password"), QStringLiteral("other")}}));
}

// Covers three waits and both ways out of them: a restore ended by Escape, one ended by the
// button, and logins ended by each in turn. The request counts add up over the whole test.
void TestRootView::restoreAndSignInCanBeCancelled()
{
    // Answers that never come in the test's time: only "Cancel" or Escape end the wait.
    await(m_session->storage().save(record(*m_server, QStringLiteral("stored"))));
    // The delay is in milliseconds and comes to ten minutes, far more than the QTRY checks wait.
    m_server->route("GET", QStringLiteral("me"), StubResponse::data(QJsonObject{}).withDelay(600000));
    m_server->route("POST", QStringLiteral("auth/login"), StubResponse::data(QJsonObject{}).withDelay(600000));
    load(m_ownUpdate.get());
    // The task is kept and not awaited here, so the restore stays under way while the test presses
    // keys. Awaiting it after the cancel shows that the restore really came to an end.
    QCoro::Task<> restoring = m_session->restore();
    // Once the request has arrived, the restore is waiting for its answer, which is the state the
    // Escape below has to interrupt.
    QTRY_COMPARE(m_server->requestsTo("GET", QStringLiteral("me")).size(), 1);

    // Escape at once, before the screen offers "Cancel": on to sign-in, with no error and no
    // retry offer.
    QVERIFY(shown(QStringLiteral("startupScreen")));
    QVERIFY(!shown(QStringLiteral("startupCancel")));
    QTest::keyClick(m_window, Qt::Key_Escape);
    QTRY_VERIFY(shown(QStringLiteral("signInScreen")));
    // The limit turns a restore that ignores the cancel into a failure instead of a ten-minute
    // wait.
    await(std::move(restoring), 5000);
    QVERIFY(!shown(QStringLiteral("signInError")));
    QVERIFY(!shown(QStringLiteral("retrySavedSession")));

    // A restore that keeps waiting offers "Cancel" after a while; it leads to sign-in too.
    restoring = m_session->restore();
    // One request from the cancelled restore and one from this one, so cancelling did not make the
    // session forget what was saved.
    QTRY_COMPARE(m_server->requestsTo("GET", QStringLiteral("me")).size(), 2);
    QTRY_VERIFY(shown(QStringLiteral("startupScreen")));
    QVERIFY(!shown(QStringLiteral("startupCancel")));
    // Absent in the check before and present here, which shows that the button comes with a delay.
    // That delay has to stay below the five seconds QTRY_VERIFY waits by default.
    QTRY_VERIFY(shown(QStringLiteral("startupCancel")));
    saveScreen(QStringLiteral("restoring"));
    click(QStringLiteral("startupCancel"));
    QTRY_VERIFY(shown(QStringLiteral("signInScreen")));
    await(std::move(restoring), 5000);
    QVERIFY(!shown(QStringLiteral("signInError")));
    QTRY_VERIFY(shown(QStringLiteral("username")) && shown(QStringLiteral("username"))->hasActiveFocus());

    type(QStringLiteral("ana"));
    QTest::keyClick(m_window, Qt::Key_Tab);
    type(QStringLiteral("pw"));
    // Checks the form after a cancelled login. The argument is the number of logins sent since the
    // test began, so a cancel that sent another one would show up.
    const auto cancelled = [this](int sent) {
        QTRY_VERIFY(!shown(QStringLiteral("signInCancel")));
        QTRY_VERIFY(shown(QStringLiteral("signIn"))->isEnabled());
        QCOMPARE(m_server->requestsTo("POST", QStringLiteral("auth/login")).size(), sent);
        QCOMPARE(shown(QStringLiteral("username"))->property("text").toString(), QStringLiteral("ana"));
        QCOMPARE(shown(QStringLiteral("password"))->property("text").toString(), QStringLiteral("pw"));
        QVERIFY(!shown(QStringLiteral("signInError")));
    };
    // "Cancel" under the spinning "Sign in", then Escape: each time back to the filled form.
    QTest::keyClick(m_window, Qt::Key_Return);
    QTRY_COMPARE(m_server->requestsTo("POST", QStringLiteral("auth/login")).size(), 1);
    QTRY_VERIFY(shown(QStringLiteral("signInCancel")));
    saveScreen(QStringLiteral("signing-in"));
    click(QStringLiteral("signInCancel"));
    cancelled(1);
    // Nothing is typed again: click() demands an enabled button, and "signIn" is enabled only
    // while both fields are filled.
    click(QStringLiteral("signIn"));
    QTRY_COMPARE(m_server->requestsTo("POST", QStringLiteral("auth/login")).size(), 2);
    QTRY_VERIFY(shown(QStringLiteral("signInCancel")));
    QTest::keyClick(m_window, Qt::Key_Escape);
    cancelled(2);
    QVERIFY(!m_session->isSignedIn());
}

void TestRootView::signInShowsItWaitsForTheKeyring_data()
{
    // Two window sizes, each in both appearances. The row names also end up in the names of the
    // saved pictures, so they have to suit a file name.
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("appearance");
    QTest::newRow("1180x760-light") << QSize(1180, 760) << int(Theme::Light);
    QTest::newRow("1180x760-dark") << QSize(1180, 760) << int(Theme::Dark);
    QTest::newRow("820x560-light") << QSize(820, 560) << int(Theme::Light);
    QTest::newRow("820x560-dark") << QSize(820, 560) << int(Theme::Dark);
}

void TestRootView::signInShowsItWaitsForTheKeyring()
{
    QFETCH(QSize, size);
    QFETCH(int, appearance);
    // A desktop with no keyring yet, whose person takes their time with its window.
    StandInSecretService keyring(StandInSecretService::Keyring::Missing);
    // Checked before the session is made: unless this service is registered, SecretServiceKeychain
    // has no keyring of the test's to talk to.
    QVERIFY(keyring.registered());
    // The prompt stays open until somebody takes it away, which holds the sign-in in the state
    // that the test looks at.
    keyring.answerPrompts(StandInSecretService::Answer::Never, std::chrono::milliseconds(0));
    // Replaces the session of init(), which keeps its secrets in memory, by one that uses the
    // desktop's keyring. This has to happen before load() passes the pointer on.
    m_session = std::make_unique<QuorvelSession>(QuorvelSession::Options{.allowLocalHTTP = true},
                                                 std::make_shared<SecretServiceKeychain>());
    // The user is written by the application's own encoder and parsed back into an object, so the
    // reply's user has the same shape as the application's own JSON.
    QJsonObject signedIn{
        {QStringLiteral("access_token"), QStringLiteral("tok")},
        {QStringLiteral("expires_at"), QStringLiteral("2099-01-01T00:00:00Z")},
        {QStringLiteral("user"),
         QJsonDocument::fromJson(json::encodeBytes(user(u"tenant"_qs, AccountKind::business, std::nullopt))).object()}};
    m_server->route("POST", QStringLiteral("auth/login"), StubResponse::data(signedIn));
    m_server->route("POST", QStringLiteral("auth/logout"), StubResponse::data(QJsonValue::Null));
    load(m_ownUpdate.get());
    m_window->resize(size);
    // The column holds the appearance as an int, so it is turned back into the enum here. The
    // theme is the one attached to the window, which exists only after load().
    qobject_cast<Theme *>(qmlAttachedPropertiesObject<Theme>(m_window))->setAppearance(Theme::Appearance(appearance));
    m_session->setRestoring(false);
    QTRY_VERIFY(shown(QStringLiteral("username")) && shown(QStringLiteral("username"))->hasActiveFocus());
    type(QStringLiteral("ana"));
    QTest::keyClick(m_window, Qt::Key_Tab);
    type(QStringLiteral("pw"));
    QTest::keyClick(m_window, Qt::Key_Return);

    // While the keyring's window is up, the screen says what it waits for, over "Cancel".
    QTRY_COMPARE(keyring.promptsShown(), 1);
    // The login has already been answered at this point; what is still waiting is the saving of
    // the session it gave.
    QTRY_VERIFY(shown(QStringLiteral("signInKeyringWait")));
    QCOMPARE(shown(QStringLiteral("signInKeyringWait"))->property("text").toString(),
             u"Waiting for the keyring. Answer its window to keep your session on this computer."_qs);
    QVERIFY(shown(QStringLiteral("signInCancel")));
    QVERIFY(shown(QStringLiteral("signInCancel"))->y() > shown(QStringLiteral("signInKeyringWait"))->y());
    QVERIFY(!shown(QStringLiteral("signInError")));
    saveScreen(u"sign-in-keyring-"_qs + QString::fromLatin1(QTest::currentDataTag()));

    // "Cancel" closes the keyring's window and gives the filled form back, without an error.
    click(QStringLiteral("signInCancel"));
    // Cancelling in the application has to reach the keyring too, or its prompt would stay on the
    // desktop with nothing behind it.
    QTRY_COMPARE(keyring.promptsTakenAway(), 1);
    QTRY_VERIFY(!shown(QStringLiteral("signInKeyringWait")));
    QTRY_VERIFY(!shown(QStringLiteral("signInCancel")));
    QVERIFY(!shown(QStringLiteral("signInError")));
    QCOMPARE(shown(QStringLiteral("password"))->property("text").toString(), QStringLiteral("pw"));
    // The server had already accepted the login, so giving up has to end that session there as
    // well: exactly one logout is sent, though the person never saw the main window.
    QTRY_COMPARE(m_server->requestsTo("POST", QStringLiteral("auth/logout")).size(), 1);
}

void TestRootView::startupShowsItWaitsForTheKeyring_data()
{
    // Uses the same four rows. The pictures do not overwrite those of the sign-in test because
    // their names begin differently.
    signInShowsItWaitsForTheKeyring_data();
}

void TestRootView::startupShowsItWaitsForTheKeyring()
{
    QFETCH(QSize, size);
    QFETCH(int, appearance);
    // The saved session is in a keyring the desktop locked meanwhile: reading it asks the person
    // to unlock the keyring, and they take their time.
    StandInSecretService keyring(StandInSecretService::Keyring::Unlocked);
    QVERIFY(keyring.registered());
    keyring.answerPrompts(StandInSecretService::Answer::Never, std::chrono::milliseconds(0));
    m_session = std::make_unique<QuorvelSession>(QuorvelSession::Options{.allowLocalHTTP = true},
                                                 std::make_shared<SecretServiceKeychain>());
    // Saved while the keyring is still unlocked, so no prompt comes up. After lock() the save
    // itself would wait for an answer that this keyring is told never to give.
    await(m_session->storage().save(record(*m_server, QStringLiteral("stored"))));
    keyring.lock();
    load(m_ownUpdate.get());
    m_window->resize(size);
    qobject_cast<Theme *>(qmlAttachedPropertiesObject<Theme>(m_window))->setAppearance(Theme::Appearance(appearance));
    // Started once the window has its size and appearance, and left running: the restore now hangs
    // on the unlock prompt until "Cancel" is pressed.
    QCoro::Task<> restoring = m_session->restore();

    // While the keyring's window is up, the start-up screen says what it waits for, over "Cancel"
    // from the start.
    QTRY_COMPARE(keyring.promptsShown(), 1);
    QTRY_VERIFY(shown(QStringLiteral("startupKeyringWait")));
    QVERIFY(shown(QStringLiteral("startupCancel")));
    QCOMPARE(shown(QStringLiteral("startupKeyringWait"))->property("text").toString(),
             u"Waiting for the keyring. Answer its window to keep your session on this computer."_qs);
    const QQuickItem *wait = shown(QStringLiteral("startupKeyringWait"));
    // Compared in scene coordinates, as the two items need not share a parent. With the text at
    // 300 and 40 high, "Cancel" has to start below 340.
    QVERIFY(shown(QStringLiteral("startupCancel"))->mapToScene({}).y() > wait->mapToScene({}).y() + wait->height());
    saveScreen(u"startup-keyring-"_qs + QString::fromLatin1(QTest::currentDataTag()));

    // "Cancel" closes the keyring's window and goes on to sign-in afresh, without an error and
    // without asking the server.
    click(QStringLiteral("startupCancel"));
    QTRY_COMPARE(keyring.promptsTakenAway(), 1);
    QTRY_VERIFY(shown(QStringLiteral("signInScreen")));
    // Shows that the restore ends by itself once its prompt has been taken away.
    await(std::move(restoring), 5000);
    QVERIFY(!shown(QStringLiteral("startupKeyringWait")));
    QVERIFY(!shown(QStringLiteral("signInError")));
    QVERIFY(m_server->requestsTo("GET", QStringLiteral("me")).isEmpty());
}

void TestRootView::gatesFollowTheSession_data()
{
    QTest::addColumn<std::optional<QuorvelUser>>("signedIn");
    QTest::addColumn<QString>("finishOnWeb"); // "-" for no step, "" for a step without a page
    QTest::addColumn<QString>("screen");
    // Lists which of the buttons "finishOnWeb" and "signOut" have to show; one that is not listed
    // must be absent.
    QTest::addColumn<QStringList>("buttons");

    // An empty optional means that nobody is signed in, so the row rests on the web step alone.
    const std::optional<QuorvelUser> nobody;
    QTest::newRow("finish on web with a page")
        << nobody << QStringLiteral("https://web.example.test/") << QStringLiteral("finishOnWebGate")
        << QStringList{QStringLiteral("finishOnWeb"), QStringLiteral("signOut")};
    QTest::newRow("finish on web without a page")
        << nobody << QString() << QStringLiteral("finishOnWebGate") << QStringList{QStringLiteral("signOut")};
    QTest::newRow("business with the phone service")
        << std::optional(user(QStringLiteral("tenant"), AccountKind::business, std::nullopt)) << QStringLiteral("-")
        << QStringLiteral("mainWindow") << QStringList{};
    QTest::newRow("residential") << std::optional(
        user(QStringLiteral("tenant"), AccountKind::residential, std::nullopt))
                                 << QStringLiteral("-") << QStringLiteral("accountGate")
                                 << QStringList{QStringLiteral("signOut")};
    QTest::newRow("business without the phone service")
        << std::optional(
               user(QStringLiteral("tenant"), AccountKind::business, QList<QString>{QStringLiteral("messaging")}))
        << QStringLiteral("-") << QStringLiteral("accountGate") << QStringList{QStringLiteral("signOut")};
}

void TestRootView::gatesFollowTheSession()
{
    QFETCH(std::optional<QuorvelUser>, signedIn);
    QFETCH(QString, finishOnWeb);
    QFETCH(QString, screen);
    QFETCH(QStringList, buttons);

    load(m_ownUpdate.get());
    // An empty string becomes a step whose page is nullopt, not a step with an empty QUrl, and
    // that is the case in which only "signOut" is offered.
    if (finishOnWeb != u"-")
        m_session->setFinishOnWeb(
            QuorvelSession::FinishOnWeb{finishOnWeb.isEmpty() ? std::nullopt : std::optional(QUrl(finishOnWeb))});
    // adopt() also takes the window past the start-up screen, so only the rows without a user have
    // to end the restore themselves.
    if (signedIn)
        m_session->adopt(record(*m_server, QStringLiteral("tok")), *signedIn);
    else
        m_session->setRestoring(false);

    QTRY_VERIFY(shown(screen));
    // Not retried: as soon as the expected screen shows, the four others have to be gone already.
    for (const QString &other :
         {u"startupScreen"_qs, u"signInScreen"_qs, u"finishOnWebGate"_qs, u"mainWindow"_qs, u"accountGate"_qs}) {
        if (other != screen)
            QVERIFY2(!shown(other), qPrintable(other));
    }
    // Checks both directions at once: a listed button that is missing fails, and so does an
    // unlisted one that shows. For the main window both have to be absent.
    for (const QString &button : {u"finishOnWeb"_qs, u"signOut"_qs})
        QCOMPARE(shown(button) != nullptr, buttons.contains(button));
    // Spaces turn into hyphens, so the row "finish on web with a page" is saved as
    // root-finish-on-web-with-a-page.png.
    saveScreen(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-'));
}

// Leaving this step is a purely local matter, unlike the account gate's sign-out, which posts to
// auth/logout: the step is cleared and the sign-in screen comes back.
void TestRootView::finishOnWebSignOutSendsNothing()
{
    load(m_ownUpdate.get());
    m_session->setRestoring(false);
    m_session->setFinishOnWeb(QuorvelSession::FinishOnWeb{});
    QTRY_VERIFY(shown(QStringLiteral("finishOnWebGate")));

    click(QStringLiteral("signOut"));
    QTRY_VERIFY(shown(QStringLiteral("signInScreen")));
    QVERIFY(!m_session->hasFinishOnWeb());
    QVERIFY(m_server->requests().isEmpty());
}

void TestRootView::mainWindowIsBuiltAnewPerSignIn()
{
    load(m_ownUpdate.get());
    m_session->setRestoring(false); // signing in from the sign-in screen
    // The spy is set up after the restore has ended, so its count covers the adoption alone.
    QSignalSpy builds(m_environment->rootState(), &RootViewState::contentKeyChanged);
    const QuorvelUser served = user(QStringLiteral("tenant"), AccountKind::business, std::nullopt);
    m_session->adopt(record(*m_server, QStringLiteral("first")), served);
    QTRY_VERIFY(shown(QStringLiteral("mainWindow")));
    // A QPointer turns null when its item is destroyed, which is how the test sees the old window
    // go. Comparing addresses would not do, as a new item may be given the old one's address.
    QPointer<QQuickItem> first = shown(QStringLiteral("mainWindow"));
    QCOMPARE(builds.count(), 1); // one main window, not first one of the identity it replaces
    QVERIFY(shown(QStringLiteral("phonePane")));

    // Only the token differs from the first adoption. Nothing of the window may be carried over
    // even so.
    m_session->adopt(record(*m_server, QStringLiteral("second")), served); // same user, new signed-in state
    QTRY_VERIFY(!first);
    QVERIFY(shown(QStringLiteral("mainWindow")));
}

void TestRootView::noticeBarsSitAboveTheContent()
{
    load(m_ownUpdate.get());
    m_session->setRestoring(false);
    QVERIFY(!shown(QStringLiteral("serviceStatusBar")));
    QVERIFY(!shown(QStringLiteral("appUpdateBar")));

    m_serviceStatus->setWords(QStringLiteral("Calls may drop tonight between 1 and 2 AM."));
    m_ownUpdate->apply({AppUpdate::Strength::recommended, QStringLiteral("Fixes hold music."), std::nullopt});
    QTRY_VERIFY(shown(QStringLiteral("appUpdateBar")));
    QQuickItem *notice = shown(QStringLiteral("serviceStatusBar"));
    QQuickItem *offer = shown(QStringLiteral("appUpdateBar"));
    QVERIFY(notice && offer);
    // Each bar is made inside a loader of the content's column: the notice at the column's top,
    // the offer right below it.
    QQuickItem *column = notice->parentItem()->parentItem();
    // The notice touches the top of the column exactly, with no margin above it.
    QCOMPARE(notice->mapToItem(column, QPointF()).y(), 0.0);
    // The offer's top is measured in the notice's own coordinates: for a notice 44 high it has to
    // be at 44. Retried because the layout may still be moving the bar.
    QTRY_COMPARE(offer->mapToItem(notice, QPointF()).y(), notice->height()); // no gap between the bars
    QVERIFY(notice->height() >= 44);
    QVERIFY(!shown(QStringLiteral("appUpdateNow"))); // no link, no updater: nothing to update with

    QList<QUrl> opened;
    // Collects the addresses instead of opening them, so it has to be set before the first click
    // on "appUpdateNow".
    m_environment->actions()->setUrlOpener([&opened](const QUrl &url) { opened.append(url); });
    const QUrl link(QStringLiteral("https://example.test/download"));
    // The same verdict again, now with a link: the bar already on screen gains its button without
    // being dismissed first.
    m_ownUpdate->apply({AppUpdate::Strength::recommended, QStringLiteral("Fixes hold music."), link});
    QTRY_VERIFY(shown(QStringLiteral("appUpdateNow")));
    saveScreen(QStringLiteral("notice-bars"));
    click(QStringLiteral("appUpdateNow"));
    QCOMPARE(opened, QList<QUrl>{link});

    click(QStringLiteral("appUpdateLater"));
    QTRY_VERIFY(!shown(QStringLiteral("appUpdateBar")));
    QVERIFY(m_ownUpdate->later());
    m_ownUpdate->apply({AppUpdate::Strength::recommended, QStringLiteral("Another note."), std::nullopt});
    QVERIFY(!shown(QStringLiteral("appUpdateBar"))); // Later holds for the rest of the run
}

void TestRootView::accountGateSignsOutQuietly_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("screen");
    // A 401 says that the token is no longer accepted, so it counts as signed out just like a 200.
    // After a 500 the person stays at the gate and can press the button again.
    QTest::newRow("signed out") << 200 << QStringLiteral("signInScreen");
    QTest::newRow("already revoked") << 401 << QStringLiteral("signInScreen");
    QTest::newRow("server fails") << 500 << QStringLiteral("accountGate");
}

void TestRootView::accountGateSignsOutQuietly()
{
    QFETCH(int, status);
    QFETCH(QString, screen);
    m_server->route("POST", QStringLiteral("auth/logout"), StubResponse::json(status, QJsonObject{}));
    load(m_ownUpdate.get());
    // A residential user is not served by the main window, which makes this the short way to the
    // account gate.
    m_session->adopt(record(*m_server, QStringLiteral("tok")),
                     user(QStringLiteral("tenant"), AccountKind::residential, std::nullopt));
    QTRY_VERIFY(shown(QStringLiteral("accountGate")));

    click(QStringLiteral("signOut"));
    QTRY_COMPARE(m_server->requestsTo("POST", QStringLiteral("auth/logout")).size(), 1);
    QTRY_VERIFY(shown(screen));
    QVERIFY(!m_toasts->showing()); // the notice shows no outcome of its own
}

void TestRootView::requiredUpdateBlocksAndRechecksUntilLifted()
{
    // The block asks an https server only; its answers reach the process's own verdict.
    StubApiServer secure(StubApiServer::Transport::Https);
    QVERIFY(secure.start());
    // The re-check's answers reach the process's own verdict, as every answer does.
    const auto restoreTrust = trustUntilDone(secure);

    // This is the verdict that the servers' answers change through their X-App-Update header;
    // m_ownUpdate would not hear of them. It outlives the test, and the "none" sent further down
    // leaves it without a block.
    AppUpdate *update = AppUpdate::shared();
    // The check carries no token, so 401 is the answer to expect. What counts is the header, which
    // is read from a refused request too.
    secure.route("GET", QStringLiteral("me"),
                 StubResponse::json(401, QJsonObject{}).withHeader("X-App-Update", "required"));
    load(update, secure.baseUrl().toString());
    update->apply({AppUpdate::Strength::required, QStringLiteral("Security fix."),
                   QUrl(QStringLiteral("https://example.test/get"))});
    QTRY_VERIFY(shown(QStringLiteral("appUpdateBlock")));
    QCOMPARE(shown(QStringLiteral("appUpdateNote"))->property("text").toString(), QStringLiteral("Security fix."));
    QVERIFY(shown(QStringLiteral("appUpdateNow")));
    saveScreen(QStringLiteral("update-block"));

    // At once, then every 30 seconds, without a token.
    QTRY_COMPARE(secure.requestsTo("GET", QStringLiteral("me")).size(), 1);
    QVERIFY(!secure.requests().constFirst().hasHeader("Authorization"));
    QTRY_VERIFY(m_scheduler->pendingDelays().contains(30)); // the answer is in: the next check waits
    // One second short of the 30: no new request may go out. The one second added below completes
    // the period and brings the second request.
    m_scheduler->advance(29);
    QVERIFY(requestsSettled());
    QCOMPARE(secure.requestsTo("GET", QStringLiteral("me")).size(), 1);
    m_scheduler->advance(1);
    QTRY_COMPARE(secure.requestsTo("GET", QStringLiteral("me")).size(), 2);
    QTRY_VERIFY(m_scheduler->pendingDelays().contains(30));

    // The server lifts the block: the gate below decides, and the re-checks stop.
    secure.route("GET", QStringLiteral("me"),
                 StubResponse::json(401, QJsonObject{}).withHeader("X-App-Update", "none"));
    // Triggers the third check, whose answer now carries "none".
    m_scheduler->advance(30);
    // The session was never told that restoring is over, so the start-up screen is what lies
    // beneath the block.
    QTRY_VERIFY(shown(QStringLiteral("startupScreen")));
    QVERIFY(!shown(QStringLiteral("appUpdateBlock")));
    const qsizetype sent = secure.requests().size();
    // Covers two full periods, so a check that was still scheduled would have come due within it.
    m_scheduler->advance(60);
    QVERIFY(requestsSettled());
    QCOMPARE(secure.requests().size(), sent);
}

void TestRootView::updateAsksTheUpdaterFirstThenTheLink()
{
    // The application's updater reads its feed from an https stand-in.
    StubApiServer feedServer(StubApiServer::Transport::Https);
    QVERIFY(feedServer.start());
    const auto restoreTrust = trustUntilDone(feedServer);
    // The feed answers slowly, so the check is still running when Update is pressed again.
    feedServer.route("GET", QStringLiteral("feed.json"), StubResponse::json(404, QJsonObject{}).withDelay(1500));
    QTemporaryDir downloads;
    // Kept in a member and not in a local variable, because the window holds the pointer until
    // cleanup(), which resets the updater after the environment.
    m_updates = std::make_unique<Updates>(
        Updates::Setup{.feed = QUrl(feedServer.baseUrl().toString() + QStringLiteral("/feed.json")),
                       .publicKey = QByteArray(32, '\0'),
                       .build = 1,
                       .downloads = downloads.path()},
        nullptr);
    Updates &updates = *m_updates;
    load(m_ownUpdate.get(), {}, m_updates.get());
    QList<QUrl> opened;
    m_environment->actions()->setUrlOpener([&opened](const QUrl &url) { opened.append(url); });

    // A required update without a link: the updater still offers the way out.
    m_ownUpdate->apply({AppUpdate::Strength::required, QStringLiteral("Security fix."), std::nullopt});
    QTRY_VERIFY(shown(QStringLiteral("appUpdateBlock")));
    // A button without a link: in the notice bar test, where there is no updater either, the same
    // kind of verdict shows none.
    QVERIFY(shown(QStringLiteral("appUpdateNow")));
    click(QStringLiteral("appUpdateNow"));
    QTRY_COMPARE(feedServer.requestsTo("GET", QStringLiteral("feed.json")).size(), 1);
    QTRY_VERIFY(shown(QStringLiteral("updateMessage")));
    QVERIFY(opened.isEmpty());
    saveScreen(QStringLiteral("update-block-updater"));

    // While the updater is busy with its check, the verdict's link is the way.
    QVERIFY(!updates.canCheck());
    // The verdict has no link yet and the updater is busy, so neither way of updating is open at
    // this moment.
    QVERIFY(!m_environment->actions()->canUpdate());
    const QUrl link(QStringLiteral("https://example.test/get"));
    m_ownUpdate->apply({AppUpdate::Strength::required, QStringLiteral("Security fix."), link});
    QVERIFY(m_environment->actions()->canUpdate());
    m_environment->actions()->update();
    QCOMPARE(opened, QList<QUrl>{link});
    // Still the single request from the first press: the busy updater was passed over, not asked
    // again.
    QCOMPARE(feedServer.requestsTo("GET", QStringLiteral("feed.json")).size(), 1);
    // The check's end is awaited before the updater goes.
    QTRY_VERIFY_WITH_TIMEOUT(updates.canCheck(), 5000);
}

void TestRootView::aiQuestionIsAskedOverTheWindow()
{
    // Any request of the signed-in window that needs consent asks over whatever is on screen.
    load(m_ownUpdate.get());
    m_session->adopt(record(*m_server, QStringLiteral("tok")),
                     user(QStringLiteral("tenant"), AccountKind::business, std::nullopt));
    QTRY_VERIFY(shown(QStringLiteral("mainWindow")));
    // Two replies are routed for the same path and used in that order: the first asks for consent,
    // the second answers the repeated request.
    m_server->route(
        "GET", QStringLiteral("calls"),
        aiConsentRequired({aiDisclosure(QStringLiteral("personal"), QStringLiteral("notes"), QStringLiteral("7"))}));
    m_server->route("GET", QStringLiteral("calls"), StubResponse::data(QJsonObject{{QStringLiteral("count"), 1}}));
    m_server->route("POST", QStringLiteral("ai-permissions"), aiPermissionsListing(false));

    // Held and not awaited, because it cannot finish until the question has been answered by the
    // click below.
    auto request = m_session->request<QJsonObject>(QStringLiteral("calls"));
    QTRY_VERIFY(shown(QStringLiteral("aiPermissionAccept")));
    QCOMPARE(shown(QStringLiteral("aiPermissionTitle"))->property("text").toString(),
             QStringLiteral("Summaries of notes"));
    click(QStringLiteral("aiPermissionAccept"));
    // The caller receives only the final answer; the reply that asked for consent is dealt with on
    // the way and never reaches it.
    QCOMPARE(await(std::move(request)), (QJsonObject{{QStringLiteral("count"), 1}}));
    QCOMPARE(m_server->requestsTo("POST", QStringLiteral("ai-permissions")).size(), 1);
    // The first request, turned back for want of consent, and its repetition after the person
    // accepted.
    QCOMPARE(m_server->requestsTo("GET", QStringLiteral("calls")).size(), 2);
    QTRY_VERIFY(!shown(QStringLiteral("aiPermissionSheet")));
}

void TestRootView::settingsShowTheAIFeaturesGroup()
{
    // The scope's name returns in the item looked up below: "summaries" gives
    // "aiFeature_summaries".
    m_server->route("GET", QStringLiteral("ai-permissions"),
                    aiPermissionsListing(true, {aiPermissionsScope(QStringLiteral("summaries"))}));
    load(m_ownUpdate.get());
    m_session->adopt(record(*m_server, QStringLiteral("tok")),
                     user(QStringLiteral("tenant"), AccountKind::business, std::nullopt));
    QTRY_VERIFY(shown(QStringLiteral("mainWindow")));
    QVERIFY(!shown(QStringLiteral("settingsView")));

    click(QStringLiteral("sectionSettings"));
    // Waits for the row and not merely for the page, since the row can show only after the listing
    // has arrived.
    QTRY_VERIFY(shown(QStringLiteral("aiFeature_summaries")));
    QVERIFY(shown(QStringLiteral("settingsView")));
    QVERIFY(shown(QStringLiteral("aiFeatures")));
    QVERIFY(!shown(QStringLiteral("phonePane")));

    // The keyboard does the same as the section buttons: Ctrl+1 leads to the phone and Ctrl+comma
    // back to the settings.
    QTest::keyClick(m_window, Qt::Key_1, Qt::ControlModifier);
    QTRY_VERIFY(shown(QStringLiteral("phonePane")));
    QVERIFY(!shown(QStringLiteral("settingsView")));
    QTest::keyClick(m_window, Qt::Key_Comma, Qt::ControlModifier);
    QTRY_VERIFY(shown(QStringLiteral("aiFeature_summaries")));
    // Each showing of the page reads the listing again.
    QCOMPARE(m_server->requestsTo("GET", QStringLiteral("ai-permissions")).size(), 2);
}

// The class with Q_OBJECT is declared in this source file and not in a header, so its moc output
// has to be included at the end, after the class is complete.
OSTRANE_TEST_MAIN(TestRootView)
#include "tst_RootView.moc"
