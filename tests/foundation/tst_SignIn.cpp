#include "foundation/api/APIError.h"
#include "foundation/core/UserText.h"
#include "foundation/session/QuorvelSession.h"

#include "support/Failure.h"
#include "support/TestRegistry.h"
#include "support/session/SessionFixture.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QTest>

using namespace ostrane;
using namespace ostrane::test;

class TestSignIn : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void signsInAndStores();
    void accountChoice();
    void refusedOutcomes_data();
    void refusedOutcomes();
    void finishOnWeb();
    void keychainRefusalRevokesTheToken();
    void hookFailureAbortsBeforeSending();
    void overtakenSignInRevokesItsToken();
    void cancelledSignInStopsWaiting();

private:
    static QCoro::Task<std::optional<QList<TenantChoice>>> signIn(SessionFixture &f, std::optional<QString> tenant = {})
    {
        return f.session->signIn(u"  "_qs + f.server.baseUrl().toString() + u"\n"_qs, u" ann "_qs, u"pw"_qs,
                                 std::move(tenant));
    }
};

void TestSignIn::signsInAndStores()
{
    SessionFixture f;
    f.session->setError(u"Your session has expired. Please sign in again."_qs);
    f.server.route("POST", u"auth/login"_qs, SessionFixture::login(u"tok"_qs));
    QCOMPARE(await(signIn(f)), std::nullopt);

    const RecordedRequest &login = f.server.requests().constFirst();
    QCOMPARE(login.method, QByteArray("POST"));
    QCOMPARE(login.body, QByteArray(R"({"password":"pw","username":" ann "})"));
    QCOMPARE(login.header("Content-Type"), QByteArray("application/json"));
    QCOMPARE(login.header("Accept"), QByteArray("application/json"));
    QVERIFY(!login.hasHeader("Authorization"));

    QVERIFY(f.session->isSignedIn());
    QCOMPARE(f.session->user()->tenant.id, u"t1"_qs);
    QVERIFY(!f.session->error());
    const SessionRecord expected{f.serverText(), u"tok"_qs, QString::fromLatin1(SessionFixture::kLater)};
    QCOMPARE(f.session->record(), expected); // the normalised address, not the text given
    QCOMPARE(await(f.session->storage().load()), expected);
    QCOMPARE(f.session->generation(), 1);
}

void TestSignIn::accountChoice()
{
    SessionFixture f;
    f.server.route("POST", u"auth/login"_qs,
                   StubResponse::data(QJsonObject{{u"requires_tenant_selection"_qs, true},
                                                  {u"access_token"_qs, u"unused"_qs},
                                                  {u"user"_qs, SessionFixture::user()}}));
    f.server.route(
        "POST", u"auth/login"_qs,
        StubResponse::data(QJsonObject{
            {u"requires_tenant_selection"_qs, true},
            {u"tenants"_qs, QJsonArray{QJsonObject{{u"tenant_id"_qs, u"t2"_qs}, {u"name"_qs, u"Beta"_qs}}}}}));
    f.server.route("POST", u"auth/login"_qs, SessionFixture::login(u"tok"_qs));

    QCOMPARE(await(signIn(f)), QList<TenantChoice>());
    QCOMPARE(await(signIn(f)), (QList<TenantChoice>{{u"t2"_qs, u"Beta"_qs}}));
    QVERIFY(!f.session->isSignedIn());
    QVERIFY(!f.keychain->contains(f.session->keychainQuery()));

    QCOMPARE(await(signIn(f, u"t2"_qs)), std::nullopt);
    QCOMPARE(f.server.requests().at(2).body, QByteArray(R"({"password":"pw","tenant_id":"t2","username":" ann "})"));
    QVERIFY(f.session->isSignedIn());
    QVERIFY(f.server.requestsTo("POST", u"auth/logout"_qs).isEmpty());
}

void TestSignIn::refusedOutcomes_data()
{
    QTest::addColumn<StubResponse>("reply");
    QTest::addColumn<QString>("message");

    QJsonObject partTimer = SessionFixture::user();
    partTimer[u"user_type"_qs] = u"partner"_qs;
    partTimer[u"must_set_password"_qs] = true;
    const QString incomplete = u"The sign-in response was incomplete."_qs;
    QTest::newRow("empty token") << SessionFixture::login(QString()) << incomplete;
    QTest::newRow("no user") << StubResponse::data(
        QJsonObject{{u"access_token"_qs, u"t"_qs}, {u"expires_at"_qs, u"x"_qs}})
                             << incomplete;
    QTest::newRow("no expiry") << StubResponse::data(
        QJsonObject{{u"access_token"_qs, u"t"_qs}, {u"user"_qs, SessionFixture::user()}})
                               << incomplete;
    QTest::newRow("empty expiry has passed")
        << SessionFixture::login(u"t"_qs, QString()) << u"The server returned an expired session."_qs;
    QTest::newRow("expiry now") << SessionFixture::login(u"t"_qs, u"2030-01-01T12:00:00Z"_qs)
                                << u"The server returned an expired session."_qs;
    QTest::newRow("password rule only for tenant users")
        << SessionFixture::login(u"t"_qs, u"2000-01-01T00:00:00Z"_qs, partTimer)
        << u"The server returned an expired session."_qs;
    QTest::newRow("not an envelope")
        << StubResponse::json(200, QJsonObject{{u"access_token"_qs, u"t"_qs}})
        << u"The server returned data this app could not read. Please update the app or contact support."_qs;
    QTest::newRow("wrong credentials") << StubResponse::json(
        401,
        QJsonObject{{u"error"_qs, QJsonObject{{u"code"_qs, u"invalid_credentials"_qs}, {u"message"_qs, u"No."_qs}}}})
                                       << u"The username or password is incorrect."_qs;
    QTest::newRow("bad address")
        << StubResponse{}
        << u"Enter an HTTPS API address ending in /v1. Local HTTP is available only in development."_qs;
}

void TestSignIn::refusedOutcomes()
{
    QFETCH(StubResponse, reply);
    QFETCH(QString, message);
    SessionFixture f;
    f.server.route("POST", u"auth/login"_qs, reply);
    const bool badAddress = QByteArray(QTest::currentDataTag()) == "bad address";
    const std::exception_ptr failure =
        badAddress ? failureOf(f.session->signIn(u"ftp://example.com"_qs, u"a"_qs, u"b"_qs)) : failureOf(signIn(f));
    QCOMPARE(userText(failure), message);
    QVERIFY(!f.session->isSignedIn());
    QVERIFY(!f.session->error()); // the screen shows the failure; the session keeps no text
    QVERIFY(!f.keychain->contains(f.session->keychainQuery()));
    QVERIFY(f.server.requestsTo("POST", u"auth/logout"_qs).isEmpty());
}

void TestSignIn::finishOnWeb()
{
    SessionFixture f;
    QJsonObject newcomer = SessionFixture::user();
    newcomer[u"must_set_password"_qs] = true;
    f.server.route("POST", u"auth/login"_qs, SessionFixture::login(u"fresh"_qs, u"2000-01-01T00:00:00Z"_qs, newcomer));
    f.server.route("POST", u"auth/logout"_qs, StubResponse::data(QJsonObject{}));
    QCOMPARE(await(signIn(f)), std::nullopt);
    QVERIFY(!f.session->isSignedIn());
    QCOMPARE(f.session->finishOnWebUrl(), QUrl(u"https://admin.example.com/"_qs));
    QTRY_COMPARE(f.server.requestsTo("POST", u"auth/logout"_qs).size(), 1);
    QCOMPARE(f.server.requestsTo("POST", u"auth/logout"_qs).constFirst().header("Authorization"),
             QByteArray("Bearer fresh"));

    // The next attempt clears the step.
    f.server.route("POST", u"auth/login"_qs, SessionFixture::login(u"tok"_qs));
    await(signIn(f));
    QVERIFY(!f.session->hasFinishOnWeb());
    QVERIFY(f.session->isSignedIn());
}

void TestSignIn::keychainRefusalRevokesTheToken()
{
    SessionFixture f;
    f.server.route("POST", u"auth/login"_qs, SessionFixture::login(u"fresh"_qs));
    f.server.route("POST", u"auth/logout"_qs, StubResponse::data(QJsonObject{}));
    f.keychain->failNext(u"no secret service"_qs);
    const auto error = errorAs<ValidationError>(failureOf(signIn(f)));
    QCOMPARE(error->message(), u"Your session could not be stored securely. Please try signing in again."_qs);
    QVERIFY(!f.session->isSignedIn());
    QTRY_COMPARE(f.server.requestsTo("POST", u"auth/logout"_qs).size(), 1);
    QCOMPARE(f.server.requestsTo("POST", u"auth/logout"_qs).constFirst().header("Authorization"),
             QByteArray("Bearer fresh"));
}

void TestSignIn::hookFailureAbortsBeforeSending()
{
    SessionFixture f;
    f.session->setError(u"Earlier."_qs);
    f.session->setHooks({.beforeSessionEnds = []() -> QCoro::Task<> {
        throw ValidationError(u"Calling could not be turned off."_qs);
        co_return;
    }});
    const auto error = errorAs<ValidationError>(failureOf(signIn(f)));
    QCOMPARE(error->message(), u"Calling could not be turned off."_qs);
    QCOMPARE(f.session->generation(), 1);
    QCOMPARE(f.session->error(), u"Earlier."_qs);
    QVERIFY(f.server.requests().isEmpty());
}

void TestSignIn::overtakenSignInRevokesItsToken()
{
    SessionFixture f;
    f.server.route("POST", u"auth/login"_qs, SessionFixture::login(u"late"_qs).withDelay(200));
    f.server.route("POST", u"auth/logout"_qs, StubResponse::data(QJsonObject{}));
    connect(
        &f.server, &StubApiServer::requestReceived, f.session.get(), [&f] { f.session->end(); },
        Qt::SingleShotConnection);
    const std::exception_ptr failure = failureOf(signIn(f));
    QVERIFY(errorAs<CancelledError>(failure));
    QCOMPARE(userText(failure), std::nullopt); // a cancelled sign-in shows no text
    QVERIFY(!f.session->isSignedIn());
    QVERIFY(!f.session->error());
    QTRY_COMPARE(f.server.requestsTo("POST", u"auth/logout"_qs).size(), 1);
    QCOMPARE(f.server.requestsTo("POST", u"auth/logout"_qs).constFirst().header("Authorization"),
             QByteArray("Bearer late"));
}

void TestSignIn::cancelledSignInStopsWaiting()
{
    SessionFixture f;
    // An answer that never comes in the test's time: only the cancel ends the wait.
    f.server.route("POST", u"auth/login"_qs, SessionFixture::login(u"never"_qs).withDelay(600000));
    connect(
        &f.server, &StubApiServer::requestReceived, f.session.get(), [&f] { f.session->cancelSignIn(); },
        Qt::SingleShotConnection);
    QElapsedTimer waited;
    waited.start();
    const std::exception_ptr failure = failureOf(signIn(f), 10000);
    QVERIFY(errorAs<CancelledError>(failure));
    QVERIFY(waited.elapsed() < 5000);
    QCOMPARE(f.server.requestsTo("POST", u"auth/login"_qs).size(), 1);
    QVERIFY(!f.session->isSignedIn());
    QVERIFY(!f.session->error());

    // The next sign-in is a new attempt, not cancelled with the last one.
    f.server.route("POST", u"auth/login"_qs, SessionFixture::login(u"tok"_qs));
    QCOMPARE(await(signIn(f)), std::nullopt);
    QCOMPARE(f.session->record()->access_token, u"tok"_qs);
}

OSTRANE_TEST_MAIN(TestSignIn)
#include "tst_SignIn.moc"
