#include "foundation/api/APIError.h"
#include "foundation/session/QuorvelSession.h"
#include "foundation/session/SessionBindingDigest.h"

#include "support/Failure.h"
#include "support/TestRegistry.h"
#include "support/session/SessionFixture.h"

#include <QTest>

using namespace ostrane;
using namespace ostrane::test;

namespace {

StubResponse me(const QJsonObject &who = SessionFixture::user())
{
    return StubResponse::data(who);
}

} // namespace

class TestSessionRestore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void restoreOutcomes_data();
    void restoreOutcomes();
    void keychainFailures_data();
    void keychainFailures();
    void mobileExpiryExtendsTheStoredRecord();
    void restoreWhileSignedInChangesNothing();
    void restoreOvertakenBySignInDropsItsResult();
    void cancelledRestoreKeepsTheStoredSession();
    void extendExpiry_data();
    void extendExpiry();
    void signOut_data();
    void signOut();
    void signOutHookFailureKeepsTheSession();
    void signInDuringLogoutIsLeftAlone();
};

void TestSessionRestore::restoreOutcomes_data()
{
    QTest::addColumn<QString>("expiresAt");
    QTest::addColumn<StubResponse>("reply");
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("canRetry");
    QTest::addColumn<bool>("itemKept");

    const QString later = QString::fromLatin1(SessionFixture::kLater);
    QJsonObject newcomer = SessionFixture::user();
    newcomer[u"must_set_password"_qs] = true;
    QTest::newRow("restored") << later << me() << true << QString() << false << true;
    QTest::newRow("expired stored record")
        << u"2030-01-01T11:59:59Z"_qs << me() << false << QString() << false << false;
    QTest::newRow("token refused") << later << StubResponse::json(401, QJsonObject{}) << false
                                   << u"Your session has expired. Please sign in again."_qs << false << false;
    QTest::newRow("server failure")
        << later << StubResponse::json(500, QJsonObject{{u"error"_qs, QJsonObject{{u"message"_qs, u"Try later."_qs}}}})
        << false << u"Try later."_qs << true << true;
    QTest::newRow("unreadable user")
        << later << StubResponse::data(QJsonObject{{u"user_id"_qs, u"u1"_qs}}) << false
        << u"The server returned data this app could not read. Please update the app or contact support."_qs << true
        << true;
    QTest::newRow("must set a password") << later << me(newcomer) << false << QString() << false << false;
}

void TestSessionRestore::restoreOutcomes()
{
    QFETCH(QString, expiresAt);
    QFETCH(StubResponse, reply);
    QFETCH(bool, signedIn);
    QFETCH(QString, error);
    QFETCH(bool, canRetry);
    QFETCH(bool, itemKept);
    SessionFixture f;
    await(f.session->storage().save(f.record(u"stored"_qs, expiresAt)));
    f.server.route("GET", u"me"_qs, reply);
    f.server.route("POST", u"auth/logout"_qs, StubResponse::data(QJsonObject{}));

    await(f.session->restore());
    QCOMPARE(f.session->isSignedIn(), signedIn);
    QVERIFY(!f.session->restoring());
    QCOMPARE(f.session->errorText(), error);
    QCOMPARE(f.session->canRetryRestore(), canRetry);
    QVERIFY(!f.session->hasFinishOnWeb());
    QTRY_COMPARE(f.keychain->contains(f.session->keychainQuery()), itemKept);
    if (signedIn)
        QCOMPARE(f.session->record(), f.record(u"stored"_qs, expiresAt));
    for (const RecordedRequest &sent : f.server.requests())
        QCOMPARE(sent.header("Authorization"), QByteArray("Bearer stored"));
    const bool mustSetPassword = QByteArray(QTest::currentDataTag()) == "must set a password";
    QTRY_COMPARE(f.server.requestsTo("POST", u"auth/logout"_qs).size(), mustSetPassword ? 1 : 0);
}

void TestSessionRestore::keychainFailures_data()
{
    QTest::addColumn<QByteArray>("stored"); // empty: the keychain refuses
    QTest::addColumn<QString>("error");
    QTest::newRow("locked") << QByteArray() << u"Unlock your device to restore your session."_qs;
    QTest::newRow("not a record") << QByteArray(R"({"server":"x","access_token":"t"})")
                                  << u"expires_at: required key is missing"_qs;
    QTest::newRow("address refused")
        << QByteArray(R"({"server":"http://10.0.0.1/v1/","access_token":"t","expires_at":"2030-01-02T12:00:00Z"})")
        << u"Enter an HTTPS API address ending in /v1. Local HTTP is available only in development."_qs;
}

void TestSessionRestore::keychainFailures()
{
    QFETCH(QByteArray, stored);
    QFETCH(QString, error);
    SessionFixture f;
    if (stored.isEmpty())
        f.keychain->failNext(u"locked"_qs);
    else
        await(f.keychain->write(f.session->keychainQuery(), stored));
    await(f.session->restore());
    QCOMPARE(f.session->errorText(), error);
    QVERIFY(f.session->canRetryRestore());
    QVERIFY(!f.session->restoring());
    QVERIFY(f.server.requests().isEmpty());
}

void TestSessionRestore::mobileExpiryExtendsTheStoredRecord()
{
    SessionFixture f;
    await(f.session->storage().save(f.record(u"stored"_qs, u"2029-12-01T00:00:00Z"_qs)));
    f.session->setHooks({.mobileExpiry = [&f](const SessionRecord &record) -> std::optional<QString> {
        return record == f.record(u"stored"_qs, u"2029-12-01T00:00:00Z"_qs)
            ? std::optional<QString>(u"2030-03-01T00:00:00Z"_qs)
            : std::nullopt;
    }});
    f.server.route("GET", u"me"_qs, me());
    await(f.session->restore());
    QVERIFY(f.session->isSignedIn());
    QCOMPARE(f.session->record()->expires_at, u"2030-03-01T00:00:00Z"_qs);
    QCOMPARE(await(f.session->storage().load())->expires_at, u"2030-03-01T00:00:00Z"_qs);
}

void TestSessionRestore::restoreWhileSignedInChangesNothing()
{
    SessionFixture f;
    f.signIn(u"tok"_qs);
    f.session->setRestoring(true); // whatever it says, a signed-in session is not restored
    f.server.clearRequests();
    await(f.session->restore());
    QVERIFY(f.session->restoring());
    QVERIFY(f.server.requests().isEmpty());
}

void TestSessionRestore::restoreOvertakenBySignInDropsItsResult()
{
    SessionFixture f;
    await(f.session->storage().save(f.record(u"stored"_qs)));
    f.server.route("GET", u"me"_qs, me(SessionFixture::user(u"old-tenant"_qs)).withDelay(1000));
    QCoro::Task<> restoring = f.session->restore();
    QTRY_COMPARE(f.server.requestsTo("GET", u"me"_qs).size(), 1);
    f.signIn(u"fresh"_qs);
    await(std::move(restoring));
    QCOMPARE(f.session->record()->access_token, u"fresh"_qs);
    QCOMPARE(f.session->user()->tenant.id, u"t1"_qs);
}

void TestSessionRestore::cancelledRestoreKeepsTheStoredSession()
{
    SessionFixture f;
    await(f.session->storage().save(f.record(u"stored"_qs)));
    f.server.route("GET", u"me"_qs, me().withDelay(600000)); // never in the test's time
    QCoro::Task<> restoring = f.session->restore();
    QTRY_COMPARE(f.server.requestsTo("GET", u"me"_qs).size(), 1);
    const qint64 generation = f.session->generation();
    f.session->cancelRestore();
    // At once: nobody signed in, no error, no retry offer, a new generation.
    QVERIFY(!f.session->restoring());
    QVERIFY(!f.session->isSignedIn());
    QVERIFY(!f.session->error());
    QVERIFY(!f.session->canRetryRestore());
    QVERIFY(f.session->generation() > generation);
    // The abandoned request ends the task without waiting for the answer or changing the state.
    await(std::move(restoring), 5000);
    QVERIFY(!f.session->restoring());
    QVERIFY(!f.session->error());
    // The saved session stays for the next launch.
    QCOMPARE(await(f.session->storage().load())->access_token, u"stored"_qs);
}

void TestSessionRestore::extendExpiry_data()
{
    QTest::addColumn<bool>("sameSession");
    QTest::addColumn<QString>("expiresAt");
    QTest::addColumn<QString>("failure"); // empty: none; "cancelled": CancelledError
    QTest::addColumn<QString>("kept");
    const QString current = QString::fromLatin1(SessionFixture::kLater);
    QTest::newRow("later") << true << u"2030-06-01T00:00:00Z"_qs << QString() << u"2030-06-01T00:00:00Z"_qs;
    QTest::newRow("not later") << true << u"2030-01-02T00:00:00Z"_qs << QString() << current;
    QTest::newRow("passed") << true << u"2030-01-01T11:00:00Z"_qs
                            << u"The server returned an expired calling session."_qs << current;
    QTest::newRow("unreadable") << true << u"June"_qs << u"The server returned an expired calling session."_qs
                                << current;
    QTest::newRow("another session") << false << u"2030-06-01T00:00:00Z"_qs << u"cancelled"_qs << current;
}

void TestSessionRestore::extendExpiry()
{
    QFETCH(bool, sameSession);
    QFETCH(QString, expiresAt);
    QFETCH(QString, failure);
    QFETCH(QString, kept);
    SessionFixture f;
    f.signIn(u"tok"_qs);
    const QString binding = sessionBindingDigest(f.serverText(), sameSession ? u"tok"_qs : u"older"_qs);
    const std::exception_ptr thrown = failureOf(f.session->extendExpiry(expiresAt, binding));
    if (failure.isEmpty())
        QVERIFY(!thrown);
    else if (failure == u"cancelled")
        QVERIFY(errorAs<CancelledError>(thrown));
    else
        QCOMPARE(errorAs<ValidationError>(thrown)->message(), failure);
    QCOMPARE(f.session->record()->expires_at, kept);
    QCOMPARE(await(f.session->storage().load())->expires_at, kept);
    QCOMPARE(f.session->isExpiryRunning(), true);
}

void TestSessionRestore::signOut_data()
{
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<StubResponse>("reply");
    QTest::addColumn<bool>("ends");
    QTest::addColumn<QString>("error");
    QTest::newRow("nobody signed in") << false << StubResponse{} << true << QString();
    QTest::newRow("logged out") << true << StubResponse::data(QJsonObject{}) << true << QString();
    QTest::newRow("token already revoked") << true << StubResponse::json(401, QJsonObject{}) << true
                                           << u"Your session has expired. Please sign in again."_qs;
    QTest::newRow("server failure") << true << StubResponse::json(503, QJsonObject{}) << false
                                    << u"The server returned an error (503)."_qs;
}

void TestSessionRestore::signOut()
{
    QFETCH(bool, signedIn);
    QFETCH(StubResponse, reply);
    QFETCH(bool, ends);
    QFETCH(QString, error);
    SessionFixture f;
    int hooked = 0;
    f.session->setHooks({.beforeSessionEnds = [&hooked]() -> QCoro::Task<> {
        ++hooked;
        co_return;
    }});
    if (signedIn)
        f.signIn(u"tok"_qs);
    else
        await(f.session->storage().save(f.record(u"left-over"_qs)));
    f.server.route("POST", u"auth/logout"_qs, reply);
    f.session->setError(u"Earlier."_qs);

    const std::exception_ptr thrown = failureOf(f.session->signOut());
    QCOMPARE(hooked, signedIn ? 2 : 1);
    QCOMPARE(f.session->isSignedIn(), !ends);
    if (ends) {
        QVERIFY(!thrown);
        QCOMPARE(f.session->errorText(), error);
        QTRY_VERIFY(!f.keychain->contains(f.session->keychainQuery()));
    } else {
        QCOMPARE(errorAs<APIError>(thrown)->description(), error);
        QCOMPARE(f.session->errorText(), u"Earlier."_qs);
    }
    const QList<RecordedRequest> logouts = f.server.requestsTo("POST", u"auth/logout"_qs);
    QCOMPARE(logouts.size(), signedIn ? 1 : 0);
    if (signedIn) {
        QCOMPARE(logouts.constFirst().header("Authorization"), QByteArray("Bearer tok"));
        QVERIFY(logouts.constFirst().body.isEmpty());
        QVERIFY(!logouts.constFirst().hasHeader("Content-Type"));
    }
}

void TestSessionRestore::signOutHookFailureKeepsTheSession()
{
    SessionFixture f;
    f.signIn(u"tok"_qs);
    f.session->setHooks({.beforeSessionEnds = []() -> QCoro::Task<> {
        throw ValidationError(u"Calling could not be turned off."_qs);
        co_return;
    }});
    QVERIFY(errorAs<ValidationError>(failureOf(f.session->signOut())));
    QVERIFY(f.session->isSignedIn());
    QVERIFY(f.server.requestsTo("POST", u"auth/logout"_qs).isEmpty());
}

void TestSessionRestore::signInDuringLogoutIsLeftAlone()
{
    SessionFixture f;
    f.signIn(u"old"_qs);
    f.server.route("POST", u"auth/logout"_qs, StubResponse::data(QJsonObject{}).withDelay(1000));
    QCoro::Task<> signingOut = f.session->signOut();
    QTRY_COMPARE(f.server.requestsTo("POST", u"auth/logout"_qs).size(), 1);
    f.signIn(u"new"_qs);
    QVERIFY(errorAs<CancelledError>(failureOf(std::move(signingOut))));
    QVERIFY(f.session->isSignedIn());
    QCOMPARE(f.session->record()->access_token, u"new"_qs);
}

OSTRANE_TEST_MAIN(TestSessionRestore)
#include "tst_SessionRestore.moc"
