#include "FormBusinessUser.h"
#include "app/signin/SignInForm.h"
#include "foundation/session/QuorvelSession.h"
#include "platform/keychain/SecretServiceKeychain.h"
#include "support/Await.h"
#include "support/RequestsSettled.h"
#include "support/StubApiServer.h"
#include "support/platform/SilentSecretService.h"
#include "support/platform/StandInSecretService.h"

#include <QJsonObject>
#include <QTest>
#include <QUuid>

using namespace std::chrono_literals;
using namespace ostrane;
using namespace ostrane::test;

namespace {

using Keyring = StandInSecretService::Keyring;
using Answer = StandInSecretService::Answer;

/// The keyring's own answers get a short deadline here; the person answers long after it.
constexpr auto kKeyringAnswers = 300ms;

/// A session of its own keychain item on the Secret Service the bus names, as the app makes one
/// at each start.
struct KeyringRun {
    explicit KeyringRun(const QString &service, std::chrono::milliseconds promptDeadline = 20s)
        : keychain(std::make_shared<SecretServiceKeychain>(kKeyringAnswers, promptDeadline))
        , session(QuorvelSession::Options{.allowLocalHTTP = true, .keychainService = service}, keychain)
    {
        form.setSession(&session);
    }

    std::shared_ptr<SecretServiceKeychain> keychain;
    QuorvelSession session;
    SignInForm form;
};

} // namespace

/// The first sign-in on a desktop whose keyring asks the person before it keeps the session:
/// the sign-in screen's state, what reaches the stand-in API server and the stand-in keyring on
/// the test run's session bus, and the next start.
class TestSignInKeyring : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void theSignInWaitsForThePersonAtTheKeyring_data();
    void theSignInWaitsForThePersonAtTheKeyring();
    void aSessionTheKeyringDidNotKeepSaysWhy_data();
    void aSessionTheKeyringDidNotKeepSaysWhy();
    void cancelTakesTheKeyringsQuestionAway();

private:
    void signIn(KeyringRun &run);
    qsizetype logouts() const { return m_server->requestsTo("POST", QStringLiteral("auth/logout")).size(); }

    std::unique_ptr<StubApiServer> m_server;
    QString m_service;
};

void TestSignInKeyring::init()
{
    m_server = std::make_unique<StubApiServer>();
    QVERIFY(m_server->start());
    m_server->route(
        "POST", QStringLiteral("auth/login"),
        StubResponse::data(QJsonObject{{QStringLiteral("access_token"), QStringLiteral("tok")},
                                       {QStringLiteral("expires_at"), QStringLiteral("2099-01-01T00:00:00Z")},
                                       {QStringLiteral("user"), formBusinessUser()}}));
    m_server->route("POST", QStringLiteral("auth/logout"), StubResponse::data(QJsonValue::Null));
    m_server->route("GET", QStringLiteral("me"), StubResponse::data(formBusinessUser()));
    m_service = u"app.ostrane.test.signin-"_qs + QUuid::createUuid().toString(QUuid::Id128) + u".session"_qs;
}

void TestSignInKeyring::cleanup()
{
    // A revoked token's logout may still be on its way: answered before the server goes, so no
    // request is left waiting when the test ends.
    QVERIFY(requestsSettled());
    m_server.reset();
}

void TestSignInKeyring::signIn(KeyringRun &run)
{
    run.form.setServer(m_server->baseUrl().toString());
    run.form.setUsername(QStringLiteral("ana"));
    run.form.setPassword(QStringLiteral("pw"));
    run.form.submit();
    QVERIFY(run.form.busy());
}

void TestSignInKeyring::theSignInWaitsForThePersonAtTheKeyring_data()
{
    QTest::addColumn<Keyring>("keyring");
    QTest::newRow("first run: no keyring yet") << Keyring::Missing;
    QTest::newRow("locked keyring") << Keyring::Locked;
}

void TestSignInKeyring::theSignInWaitsForThePersonAtTheKeyring()
{
    QFETCH(Keyring, keyring);
    StandInSecretService secrets(keyring);
    QVERIFY(secrets.registered());
    // The person answers well after the keyring's own deadline.
    secrets.answerPrompts(Answer::Accept, 1500ms);
    {
        KeyringRun first(m_service);
        signIn(first);
        QTRY_VERIFY(first.form.waitingForKeyring());
        QVERIFY(first.form.busy());
        QVERIFY(!first.session.isSignedIn());
        QTRY_VERIFY_WITH_TIMEOUT(first.session.isSignedIn(), 10000);
        QVERIFY(!first.form.waitingForKeyring());
        QVERIFY(!first.form.busy());
        QCOMPARE(first.form.errorText(), QString());
        QCOMPARE(secrets.promptsShown(), 1);
        QCOMPARE(secrets.secrets().size(), 1);
        QVERIFY(requestsSettled());
        QCOMPARE(logouts(), 0);
    }
    // The next start restores the session from the keyring, asking nothing.
    KeyringRun next(m_service);
    await(next.session.restore());
    QVERIFY(next.session.isSignedIn());
    const auto restores = m_server->requestsTo("GET", QStringLiteral("me"));
    QCOMPARE(restores.size(), 1);
    QCOMPARE(restores.constFirst().header("Authorization"), QByteArray("Bearer tok"));
    QCOMPARE(secrets.promptsShown(), 1);
    QCOMPARE(logouts(), 0);
}

void TestSignInKeyring::aSessionTheKeyringDidNotKeepSaysWhy_data()
{
    // How the keyring's question ends: the person's answer, or none from the keyring at all.
    QTest::addColumn<std::optional<Answer>>("answer");
    QTest::addColumn<QString>("reads");
    const QString notUnlocked =
        u"The keyring wasn’t unlocked, so your session wasn’t saved. Sign in again to try once more."_qs;
    QTest::newRow("the person dismisses the question") << std::optional(Answer::Dismiss) << notUnlocked;
    QTest::newRow("the person never answers") << std::optional(Answer::Never) << notUnlocked;
    QTest::newRow("the keyring never answers")
        << std::optional<Answer>()
        << u"The keyring didn’t answer, so your session wasn’t saved. Please try signing in again."_qs;
}

void TestSignInKeyring::aSessionTheKeyringDidNotKeepSaysWhy()
{
    QFETCH(std::optional<Answer>, answer);
    QFETCH(QString, reads);
    std::optional<StandInSecretService> secrets;
    std::optional<SilentSecretService> silent;
    if (answer) {
        secrets.emplace(Keyring::Missing);
        secrets->answerPrompts(*answer, 200ms);
    } else {
        silent.emplace();
    }
    KeyringRun run(m_service, 1500ms);
    signIn(run);
    QTRY_VERIFY_WITH_TIMEOUT(!run.form.busy(), 10000);
    QCOMPARE(run.form.errorText(), reads);
    QVERIFY(!run.session.isSignedIn());
    QVERIFY(!run.form.waitingForKeyring());
    QVERIFY(!secrets || secrets->secrets().isEmpty());
    // The token that could not be kept is revoked on the server.
    QTRY_COMPARE(logouts(), 1);
    QCOMPARE(m_server->requestsTo("POST", QStringLiteral("auth/logout")).constFirst().header("Authorization"),
             QByteArray("Bearer tok"));
}

void TestSignInKeyring::cancelTakesTheKeyringsQuestionAway()
{
    StandInSecretService secrets(Keyring::Missing);
    secrets.answerPrompts(Answer::Never, 0ms);
    KeyringRun run(m_service);
    signIn(run);
    QTRY_VERIFY(run.form.waitingForKeyring());
    run.form.cancel();
    QTRY_VERIFY(!run.form.busy());
    QVERIFY(!run.form.waitingForKeyring());
    QCOMPARE(run.form.errorText(), QString());
    QCOMPARE(run.form.password(), QStringLiteral("pw"));
    QTRY_COMPARE(secrets.promptsTakenAway(), 1);
    QTRY_COMPARE(logouts(), 1);
    QVERIFY(!run.session.isSignedIn());
}

QTEST_GUILESS_MAIN(TestSignInKeyring)
#include "tst_SignInKeyring.moc"
