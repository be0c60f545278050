#include "AppControlNames.h"
#include "support/BuildPaths.h"
#include "support/StubApiServer.h"
#include "support/TestCertificates.h"
#include "support/app/AccessibleTree.h"
#include "support/app/AppProcess.h"
#include "support/app/DisplayDriver.h"
#include "support/platform/StandInSecretService.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLibraryInfo>
#include <QTest>
#include <QUuid>

#include <csignal>

using namespace ostrane::test;

namespace {

const QString kUsername = QStringLiteral("ana@example.test");
const QString kPassword = QStringLiteral("correct horse 7");
const QString kToken = QStringLiteral("token-of-ana");

QJsonObject businessUser()
{
    return QJsonObject{
        {QStringLiteral("user_id"), QStringLiteral("u-1")},
        {QStringLiteral("user_type"), QStringLiteral("tenant")},
        {QStringLiteral("username"), kUsername},
        {QStringLiteral("person_name"), QStringLiteral("Ana Lima")},
        {QStringLiteral("email_verified"), true},
        {QStringLiteral("must_set_password"), false},
        {QStringLiteral("role"), QStringLiteral("staff")},
        {QStringLiteral("tenant"),
         QJsonObject{{QStringLiteral("id"), QStringLiteral("t-2")},
                     {QStringLiteral("kind"), QStringLiteral("business")},
                     {QStringLiteral("name"), QStringLiteral("Harbour Dental")},
                     {QStringLiteral("active_services"), QJsonArray{QStringLiteral("hosted_pbx")}}}},
        {QStringLiteral("partner"), QJsonObject{{QStringLiteral("name"), QStringLiteral("Northwind Voice")}}},
    };
}

QJsonObject bodyOf(const RecordedRequest &request)
{
    return QJsonDocument::fromJson(request.body).object();
}

/// The bundle of a copy of the app that talks to server.
QJsonObject bundleFor(const StubApiServer &server)
{
    return QJsonObject{
        {QStringLiteral("APIBaseURL"), server.baseUrl().toString()},
        {QStringLiteral("LinkDomain"), QStringLiteral("example.test")},
        {QStringLiteral("CFBundleVersion"), QStringLiteral("1")},
        {QStringLiteral("CFBundleExecutable"), QStringLiteral("ostrane")},
        // A namespace of its own, so the keychain item is this test's alone.
        {QStringLiteral("OstraneNamespace"), u"test.ostrane.e2e-"_qs + QUuid::createUuid().toString(QUuid::Id128)},
    };
}

QStringList appEnvironment()
{
    return {u"QT_LOGGING_RULES=ostrane.app.*.info=true"_qs, u"QT_QPA_PLATFORM=xcb"_qs};
}

enum class SignInStart { Shown, NoNamespace, Failed };

/// Starts the app and waits for its sign-in screen.
SignInStart startAtSignIn(AppProcess &app, const QStringList &environment)
{
    if (!app.start(environment))
        return SignInStart::Failed;
    if (app.waitForLog(QStringLiteral("showing signInScreen")))
        return SignInStart::Shown;
    if (!app.isRunning() && app.exitCode() >= AppProcess::kNoNamespaceExit
        && app.exitCode() <= AppProcess::kNoNamespaceExit + 1)
        return SignInStart::NoNamespace;
    return SignInStart::Failed;
}

} // namespace

/// The real app binary under a real X server, against the stand-in API over HTTPS: a person
/// signs in with a login that has two accounts, picks one, and finds the session again after
/// a restart (the keychain is the test run's own Secret Service).
class TestSignInEndToEnd : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void signsInWithAccountChoiceAndRestoresAfterRestart();
    void aFirstRunKeyringQuestion_data();
    void aFirstRunKeyringQuestion();
    void namesItsControlsToAScreenReaderThatCameFirst();
    void aLibraryThatCannotBeUsedIsAClearError_data();
    void aLibraryThatCannotBeUsedIsAClearError();

private:
    void screenshot(AppProcess &app, const QString &name);

    QString m_screens;
};

void TestSignInEndToEnd::initTestCase()
{
    if (!DisplayDriver::available())
        QSKIP("needs an X display; scripts/test.sh runs the tests under one");
    m_screens = buildPath(OSTRANE_SCREENSHOT_DIR);
}

void TestSignInEndToEnd::screenshot(AppProcess &app, const QString &name)
{
    const quint64 window = app.findWindow(QStringLiteral("Ostrane"));
    QVERIFY2(window, "the main window is not on the display");
    QTest::qWait(400); // let the new screen reach the display before it is grabbed
    QVERIFY(DisplayDriver::screenshot(window, m_screens + u'/' + name));
}

void TestSignInEndToEnd::signsInWithAccountChoiceAndRestoresAfterRestart()
{
    StubApiServer server(StubApiServer::Transport::Https);
    QVERIFY(server.start());
    server.route("POST", QStringLiteral("auth/login"), [](const RecordedRequest &request) {
        if (!bodyOf(request).contains(u"tenant_id"))
            return StubResponse::data(
                QJsonObject{{QStringLiteral("requires_tenant_selection"), true},
                            {QStringLiteral("tenants"),
                             QJsonArray{QJsonObject{{QStringLiteral("tenant_id"), QStringLiteral("t-2")},
                                                    {QStringLiteral("name"), QStringLiteral("Harbour Dental")}},
                                        QJsonObject{{QStringLiteral("tenant_id"), QStringLiteral("t-9")},
                                                    {QStringLiteral("name"), QStringLiteral("Lima Household")}}}}});
        return StubResponse::data(QJsonObject{{QStringLiteral("access_token"), kToken},
                                              {QStringLiteral("expires_at"), QStringLiteral("2099-01-01T00:00:00Z")},
                                              {QStringLiteral("user"), businessUser()}});
    });
    StubResponse me = StubResponse::data(businessUser());
    me.delayMs = 1500; // long enough to see the start-up screen
    server.route("GET", QStringLiteral("me"), me);

    AppProcess app(buildPath(OSTRANE_APP_BINARY), bundleFor(server), TestCertificates::shared().caFile());
    QVERIFY2(app.isReady(), qPrintable(app.why()));
    const QStringList environment = appEnvironment();

    // First start: nobody is signed in.
    const SignInStart started = startAtSignIn(app, environment);
    if (started == SignInStart::NoNamespace)
        QSKIP("this machine gives no private mount namespace to trust the test authority in");
    QVERIFY2(started == SignInStart::Shown, qPrintable(u"no sign-in screen; the app said:\n"_qs + app.log()));
    QVERIFY(server.requestsTo("GET", QStringLiteral("me")).isEmpty());
    screenshot(app, QStringLiteral("01-sign-in.png"));

    // The focus starts in the username field; Return there moves on to the password.
    const quint64 window = app.findWindow(QStringLiteral("Ostrane"));
    QVERIFY(DisplayDriver::focus(window));
    QVERIFY(DisplayDriver::type(kUsername));
    QVERIFY(DisplayDriver::key({QStringLiteral("Return")}));
    QVERIFY(DisplayDriver::type(kPassword));
    QVERIFY(DisplayDriver::key({QStringLiteral("Return")}));

    QVERIFY2(app.waitForLog(QStringLiteral("offering 2 accounts")), qPrintable(app.log()));
    screenshot(app, QStringLiteral("02-account-choice.png"));
    const auto firstLogin = server.requestsTo("POST", QStringLiteral("auth/login"));
    QCOMPARE(firstLogin.size(), 1);
    QCOMPARE(bodyOf(firstLogin.constFirst()),
             (QJsonObject{{QStringLiteral("username"), kUsername}, {QStringLiteral("password"), kPassword}}));
    QVERIFY(!firstLogin.constFirst().hasHeader("Authorization"));

    // The first account has the keyboard focus: Space opens it.
    QVERIFY(DisplayDriver::key({QStringLiteral("space")}));
    QVERIFY2(app.waitForLog(QStringLiteral("showing mainWindow")), qPrintable(app.log()));
    screenshot(app, QStringLiteral("03-main-window.png"));
    const auto logins = server.requestsTo("POST", QStringLiteral("auth/login"));
    QCOMPARE(logins.size(), 2);
    QCOMPARE(bodyOf(logins.constLast()),
             (QJsonObject{{QStringLiteral("username"), kUsername},
                          {QStringLiteral("password"), kPassword},
                          {QStringLiteral("tenant_id"), QStringLiteral("t-2")}}));
    app.stop();

    // Second start: the session comes back from the keychain, without typing anything.
    server.clearRequests();
    QVERIFY(app.start(environment));
    QVERIFY2(app.waitForLog(QStringLiteral("showing startupScreen")), qPrintable(app.log()));
    screenshot(app, QStringLiteral("04-startup.png"));
    QVERIFY2(app.waitForLog(QStringLiteral("showing mainWindow")), qPrintable(app.log()));
    screenshot(app, QStringLiteral("05-restored.png"));
    const auto restores = server.requestsTo("GET", QStringLiteral("me"));
    QCOMPARE(restores.size(), 1);
    QCOMPARE(restores.constFirst().header("Authorization"), "Bearer " + kToken.toUtf8());
    QVERIFY(server.requestsTo("POST", QStringLiteral("auth/login")).isEmpty());
    QVERIFY2(!app.log().contains(kToken) && !app.log().contains(kPassword), "a secret reached the log");
    app.stop();
}

void TestSignInEndToEnd::aFirstRunKeyringQuestion_data()
{
    QTest::addColumn<bool>("quitWhileAsked");
    // The person answers after the keychain's 5 s deadline for the service's own answers.
    QTest::newRow("answered late: the session is kept") << false;
    // The app ends with the question still up.
    QTest::newRow("up when the app quits: it goes with the app") << true;
}

void TestSignInEndToEnd::aFirstRunKeyringQuestion()
{
    QFETCH(bool, quitWhileAsked);
    // A desktop whose keyring has no default collection yet: the first save makes the keyring ask
    // for a new keyring's password.
    StandInSecretService keyring(StandInSecretService::Keyring::Missing);
    QVERIFY(keyring.registered());
    if (quitWhileAsked)
        keyring.answerPrompts(StandInSecretService::Answer::Never, std::chrono::milliseconds(0));
    else
        keyring.answerPrompts(StandInSecretService::Answer::Accept, std::chrono::milliseconds(7000));
    StubApiServer server(StubApiServer::Transport::Https);
    QVERIFY(server.start());
    server.route("POST", QStringLiteral("auth/login"),
                 StubResponse::data(QJsonObject{{QStringLiteral("access_token"), kToken},
                                                {QStringLiteral("expires_at"), QStringLiteral("2099-01-01T00:00:00Z")},
                                                {QStringLiteral("user"), businessUser()}}));
    server.route("GET", QStringLiteral("me"), StubResponse::data(businessUser()));
    AppProcess app(buildPath(OSTRANE_APP_BINARY), bundleFor(server), TestCertificates::shared().caFile());
    QVERIFY2(app.isReady(), qPrintable(app.why()));
    // The app reaches the stand-in keyring through the bus name it inherits.
    const QStringList environment = appEnvironment();
    const SignInStart started = startAtSignIn(app, environment);
    if (started == SignInStart::NoNamespace)
        QSKIP("this machine gives no private mount namespace to trust the test authority in");
    QVERIFY2(started == SignInStart::Shown, qPrintable(u"no sign-in screen; the app said:\n"_qs + app.log()));
    const quint64 window = app.findWindow(QStringLiteral("Ostrane"));
    QVERIFY(DisplayDriver::focus(window));
    QVERIFY(DisplayDriver::type(kUsername));
    QVERIFY(DisplayDriver::key({QStringLiteral("Tab")}));
    QVERIFY(DisplayDriver::type(kPassword));
    QVERIFY(DisplayDriver::key({QStringLiteral("Return")}));
    QTRY_COMPARE_WITH_TIMEOUT(keyring.promptsShown(), 1, 15000);

    if (quitWhileAsked) {
        // The desktop ends the app: the keyring's window goes with it, nothing is stored, and
        // the app ends by itself with every task finished (a sanitizer build reports a task
        // left waiting as a leak, in its exit status).
        QVERIFY(::kill(pid_t(app.processId()), SIGTERM) == 0);
        QTRY_VERIFY_WITH_TIMEOUT(!app.isRunning(), 20000);
        QVERIFY2(!app.crashed() && app.exitCode() == 0, qPrintable(app.log()));
        QTRY_COMPARE(keyring.promptsTakenAway(), 1);
        QVERIFY(keyring.secrets().isEmpty());
        return;
    }
    screenshot(app, QStringLiteral("06-keyring-question.png"));

    QVERIFY2(app.waitForLog(QStringLiteral("showing mainWindow")), qPrintable(app.log()));
    QCOMPARE(keyring.promptsTakenAway(), 0);
    QCOMPARE(keyring.secrets().size(), 1);
    QVERIFY(server.requestsTo("POST", QStringLiteral("auth/logout")).isEmpty());
    app.stop();

    // The next start finds the session in the keyring, asking nothing.
    server.clearRequests();
    QVERIFY(app.start(environment));
    QVERIFY2(app.waitForLog(QStringLiteral("showing mainWindow")), qPrintable(app.log()));
    const auto restores = server.requestsTo("GET", QStringLiteral("me"));
    QCOMPARE(restores.size(), 1);
    QCOMPARE(restores.constFirst().header("Authorization"), "Bearer " + kToken.toUtf8());
    QCOMPARE(keyring.promptsShown(), 1);
    QVERIFY(server.requestsTo("POST", QStringLiteral("auth/logout")).isEmpty());
    app.stop();
}

void TestSignInEndToEnd::namesItsControlsToAScreenReaderThatCameFirst()
{
    // A screen reader runs before the app starts: the desktop's accessibility bus is up, so the
    // app's accessibility is on while its start-up window first shows, before its QML exists.
    QVERIFY2(!AccessibleTree::busAddress().isEmpty(), "the session has no accessibility bus");
    StubApiServer server(StubApiServer::Transport::Https);
    QVERIFY(server.start());
    AppProcess app(buildPath(OSTRANE_APP_BINARY), bundleFor(server), TestCertificates::shared().caFile());
    QVERIFY2(app.isReady(), qPrintable(app.why()));
    const SignInStart started =
        startAtSignIn(app, appEnvironment() << QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1"));
    if (started == SignInStart::NoNamespace)
        QSKIP("this machine gives no private mount namespace to trust the test authority in");
    QVERIFY2(started == SignInStart::Shown, qPrintable(u"no sign-in screen; the app said:\n"_qs + app.log()));

    // The sign-in screen, made afterwards, names its controls to it.
    AccessibleTree controls(app.processId());
    QVERIFY2(controls.isReady(), qPrintable(controls.why()));
    for (const QString &name : {kUsernameField, u"Sign in"_qs})
        QVERIFY2(!controls.waitFor(AccessibleTree::exactly(name)).extents.isEmpty(), qPrintable(name));
    app.stop();
}

void TestSignInEndToEnd::aLibraryThatCannotBeUsedIsAClearError_data()
{
    // What lies beside the program in place of the app's library: nothing, a file that is no
    // library, a real library without the app's entry points.
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<QString>("error");
    QTest::newRow("missing") << QString() << u"is missing"_qs;
    QTest::newRow("not a library") << u"not a library"_qs << u"could not be loaded"_qs;
    QTest::newRow("another library") << QLibraryInfo::path(QLibraryInfo::LibrariesPath) + u"/libQt6Concurrent.so.6"_qs
                                     << u"is not the app library"_qs;
}

void TestSignInEndToEnd::aLibraryThatCannotBeUsedIsAClearError()
{
    QFETCH(QString, replacement);
    QFETCH(QString, error);
    const QJsonObject bundle{
        {QStringLiteral("CFBundleVersion"), QStringLiteral("1")},
        {QStringLiteral("CFBundleExecutable"), QStringLiteral("ostrane")},
        {QStringLiteral("OstraneNamespace"), u"test.ostrane.e2e-"_qs + QUuid::createUuid().toString(QUuid::Id128)},
    };
    AppProcess app(buildPath(OSTRANE_APP_BINARY), bundle, QString());
    QVERIFY2(app.isReady(), qPrintable(app.why()));
    const QDir folder(app.folder());
    const QString library = folder.filePath(u"ostrane_app.so"_qs);
    QVERIFY(QFile::remove(library)); // the copy may be a hard link to the build's own
    if (QDir::isAbsolutePath(replacement)) {
        QVERIFY(QFile::copy(replacement, library));
    } else if (!replacement.isEmpty()) {
        QFile file(library);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(replacement.toUtf8()) > 0);
    }

    // The log names the library and what is wrong with it; the person reads it in a message, and
    // the program ends with a failure once the message is closed.
    QVERIFY(app.start({u"QT_QPA_PLATFORM=xcb"_qs}));
    QVERIFY2(app.waitForLog(error), qPrintable(app.log()));
    QVERIFY2(app.log().contains(library), qPrintable(app.log()));
    const quint64 message = app.findWindow(QStringLiteral("Ostrane could not start"));
    QVERIFY2(message, qPrintable(app.log()));
    QVERIFY(DisplayDriver::focus(message));
    QVERIFY(DisplayDriver::key({QStringLiteral("Return")}));
    QTRY_VERIFY_WITH_TIMEOUT(!app.isRunning(), 15000);
    QCOMPARE(app.exitCode(), 1);
}

int main(int argc, char *argv[])
{
    // Screenshots need the real X display; without one the test skips itself.
    if (!qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    TestSignInEndToEnd test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_SignInEndToEnd.moc"
