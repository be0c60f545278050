/*
 * Drives a session object through its life: restoring at first, then signed in by adopt(), then
 * ended by a call or by its expiry. Each test builds a fresh SessionFixture, which supplies the
 * session, a keychain and a clock that the test moves by hand. Two marks tell states apart:
 * generation() goes up when a session ends, and identity() changes both on an end and on an
 * adopted record. Keychain work and expiry finish in the event loop, so their results are awaited
 * or polled with QTRY_VERIFY.
 */
#include "foundation/session/QuorvelSession.h"
#include "foundation/session/SessionBindingDigest.h"

#include "support/Failure.h"
#include "support/QuietPeriod.h"
#include "support/RequestsSettled.h"
#include "support/TestRegistry.h"
#include "support/session/SessionFixture.h"

#include <QSignalSpy>
#include <QTest>

using namespace ostrane;
using namespace ostrane::test;

namespace {

QuorvelUser userOf(const QString &tenantId)
{
    return json::decode<QuorvelUser>(SessionFixture::user(tenantId));
}

} // namespace

class TestQuorvelSession : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startsRestoring();
    void endResetsTheSignedInState();
    void endKeepsErrorAndFinishOnWeb();
    void adoptMakesANewState();
    void settersNotifyOnlyOnChange();
    void expiryEndsTheSessionItWasStartedFor_data();
    void expiryEndsTheSessionItWasStartedFor();
    void expiryFarAwayFiresAfterSleep();
    void inMemoryLeavesTheKeychainAlone();
    void storageRoundTripAndFailures();
    void tenantPath_data();
    void tenantPath();
    void bindingDigest();
};

void TestQuorvelSession::startsRestoring()
{
    SessionFixture f;
    QVERIFY(f.session->restoring());
    QVERIFY(!f.session->isSignedIn());
    QCOMPARE(f.session->generation(), 0);
    QVERIFY(!f.session->identity().isNull());
    // A stored session is looked up by this pair. Changing either part would leave sessions that
    // are already saved unfound.
    QCOMPARE(f.session->keychainQuery(), (KeychainItem{u"app.ostrane.session"_qs, u"current"_qs}));
}

void TestQuorvelSession::endResetsTheSignedInState()
{
    SessionFixture f;
    int invalidated = 0;
    f.session->setHooks({.sessionInvalidated = [&] { ++invalidated; }});
    // Stored without signing in, so that the first end() has something to remove although the
    // session holds no record.
    await(f.session->storage().save(f.record(u"old"_qs)));
    const QUuid before = f.session->identity();
    QSignalSpy generation(f.session.get(), &QuorvelSession::generationChanged);

    f.session->end(); // nobody signed in: every step still runs
    QCOMPARE(invalidated, 1);
    QCOMPARE(f.session->generation(), 1);
    QCOMPARE(generation.size(), 1);
    QVERIFY(f.session->identity() != before);
    QVERIFY(!f.session->restoring());
    // The removal may still be under way when end() returns. QTRY_VERIFY runs the event loop until
    // the item is gone.
    QTRY_VERIFY(!f.keychain->contains(f.session->keychainQuery()));

    f.signIn(u"tok"_qs);
    QVERIFY(f.session->isSignedIn());
    QVERIFY(f.session->isExpiryRunning());
    f.session->end();
    QVERIFY(!f.session->isSignedIn());
    QVERIFY(!f.session->record());
    QVERIFY(!f.session->isExpiryRunning());
    QTRY_VERIFY(!f.keychain->contains(f.session->keychainQuery()));
    f.session->end(); // twice is harmless
    // One call of the hook for each of the three end() calls, the two without a signed-in user
    // included. A hook must therefore cope with being called when there is nothing to clear.
    QCOMPARE(invalidated, 3);
}

void TestQuorvelSession::endKeepsErrorAndFinishOnWeb()
{
    SessionFixture f;
    f.session->setError(u"Because."_qs);
    f.session->setFinishOnWeb(QuorvelSession::FinishOnWeb{QUrl(u"https://admin.example.com/"_qs)});
    f.session->end();
    // An error set before the end has to outlive it, or a message that explains why the session
    // ended would be wiped by the end itself.
    QCOMPARE(f.session->error(), u"Because."_qs);
    QVERIFY(f.session->hasFinishOnWeb());
}

void TestQuorvelSession::adoptMakesANewState()
{
    SessionFixture f;
    f.session->setError(u"Old."_qs);
    f.session->setCanRetryRestore(true);
    QSignalSpy generation(f.session.get(), &QuorvelSession::generationChanged);
    f.session->adopt(f.record(u"a"_qs), userOf(u"t1"_qs));
    const QUuid first = f.session->identity();
    // The same user is adopted again with another token. The identity still changes, so work begun
    // under the first record can tell that it is out of date, while the generation stays put
    // because nothing has ended.
    f.session->adopt(f.record(u"b"_qs), userOf(u"t1"_qs));
    QVERIFY(f.session->identity() != first);
    QCOMPARE(generation.size(), 0);
    QVERIFY(!f.session->error());
    QVERIFY(!f.session->canRetryRestore());
    QVERIFY(!f.session->restoring());
    QCOMPARE(f.session->record()->access_token, u"b"_qs);
    QVERIFY(f.session->isExpiryRunning());
    QVERIFY(!f.keychain->contains(f.session->keychainQuery())); // adopt stores nothing
}

void TestQuorvelSession::settersNotifyOnlyOnChange()
{
    SessionFixture f;
    QSignalSpy user(f.session.get(), &QuorvelSession::userChanged);
    QSignalSpy error(f.session.get(), &QuorvelSession::errorChanged);
    QSignalSpy record(f.session.get(), &QuorvelSession::recordChanged);
    f.session->setUser(userOf(u"t1"_qs));
    f.session->setUser(userOf(u"t1"_qs));
    f.session->setError(u"E"_qs);
    f.session->setError(u"E"_qs);
    f.session->setRecord(f.record(u"a"_qs));
    f.session->setRecord(f.record(u"a"_qs));
    QCOMPARE(user.size(), 1);
    QCOMPARE(error.size(), 1);
    // setRecord() signals on both calls although the arguments are the same. The user and error
    // setters compare first and signal once for two equal values.
    QCOMPARE(record.size(), 2);
}

void TestQuorvelSession::expiryEndsTheSessionItWasStartedFor_data()
{
    QTest::addColumn<QString>("expiresAt");
    QTest::addColumn<bool>("replaced");
    QTest::addColumn<bool>("ends");
    // The fixture's clock stands at this very moment, so an expiry equal to now already counts as
    // expired.
    QTest::newRow("now") << u"2030-01-01T12:00:00Z"_qs << false << true;
    QTest::newRow("past") << u"2029-01-01T12:00:00Z"_qs << false << true;
    QTest::newRow("unreadable") << u"soon"_qs << false << true;
    QTest::newRow("token replaced meanwhile") << u"2029-01-01T12:00:00Z"_qs << true << false;
}

void TestQuorvelSession::expiryEndsTheSessionItWasStartedFor()
{
    QFETCH(QString, expiresAt);
    QFETCH(bool, replaced);
    QFETCH(bool, ends);
    SessionFixture f;
    f.session->adopt(f.record(u"a"_qs, expiresAt), userOf(u"t1"_qs));
    // The expiry was started for token "a" and has not fired yet, as the event loop has not run
    // since adopt(). When it fires it finds token "b" in place and leaves the session alone.
    if (replaced)
        f.session->setRecord(f.record(u"b"_qs));
    QSignalSpy generation(f.session.get(), &QuorvelSession::generationChanged);
    // False in the replaced case as well: setRecord() leaves no expiry running for the new record,
    // unlike adopt().
    QTRY_VERIFY(!f.session->isExpiryRunning());
    QCOMPARE(f.session->isSignedIn(), !ends);
    QCOMPARE(generation.size(), ends ? 1 : 0);
    QCOMPARE(f.session->errorText(), ends ? u"Your session has expired. Please sign in again."_qs : QString());
}

void TestQuorvelSession::expiryFarAwayFiresAfterSleep()
{
    SessionFixture f;
    // 45 days are 3,888,000,000 ms, more than the 2,147,483,647 that fit into a signed 32-bit
    // interval. The wait therefore cannot be handed to a QTimer in one piece.
    f.session->adopt(f.record(u"a"_qs, u"2030-02-15T12:00:00.500Z"_qs), userOf(u"t1"_qs)); // 45 days on
    // Beyond QTimer's 24.8 days an interval overflows and fires at once: nothing may.
    test::quietPeriod(20);
    QVERIFY(f.session->isSignedIn());
    // advance() takes seconds. This stops at 12:00:00.000, 500 ms before the expiry, and the later
    // step of one second goes 500 ms past it.
    f.clock.advance(qint64{45} * 24 * 3600);
    test::quietPeriod(20);
    QVERIFY(f.session->isSignedIn()); // half a second to go
    f.clock.advance(1);
    // Moving the fixture's clock does not make a real timer fire, just as a timer may be late
    // after sleep. The recheck compares the expiry with the clock and ends the session on the
    // spot.
    f.session->recheckExpiry();
    QVERIFY(!f.session->isSignedIn());
    QCOMPARE(f.session->errorText(), u"Your session has expired. Please sign in again."_qs);
}

void TestQuorvelSession::inMemoryLeavesTheKeychainAlone()
{
    SessionFixture f(true);
    await(f.session->storage().save(f.record(u"kept"_qs)));
    f.signIn(u"tok"_qs);
    f.session->end();
    // Requests still under way must finish before the load. Otherwise a removal wrongly started by
    // end() could come after the check and go unnoticed.
    QVERIFY(requestsSettled());
    const auto stored = await(f.session->storage().load());
    QCOMPARE(stored->access_token, u"kept"_qs);
}

void TestQuorvelSession::storageRoundTripAndFailures()
{
    SessionFixture f;
    const SessionStorage &storage = f.session->storage();
    QVERIFY(!await(storage.load()));
    await(storage.save(f.record(u"a"_qs)));
    await(storage.save(f.record(u"b"_qs)));
    QCOMPARE(await(storage.load()), f.record(u"b"_qs));

    // Each failNext() stands right before the one storage call it is meant for. The keychain's own
    // wording is replaced by a text for the user, one for loading and another for saving.
    f.keychain->failNext(u"locked"_qs);
    auto unlock = errorAs<ValidationError>(failureOf(storage.load()));
    QCOMPARE(unlock->message(), u"Unlock your device to restore your session."_qs);
    f.keychain->failNext(u"refused"_qs);
    auto stored = errorAs<ValidationError>(failureOf(storage.save(f.record(u"c"_qs))));
    QCOMPARE(stored->message(), u"Your session could not be stored securely. Please try signing in again."_qs);

    // Valid JSON without an access token. A damaged item has to be reported as a decoding failure
    // and not pass for an empty keychain, which gives no record and no error.
    await(f.keychain->write(f.session->keychainQuery(), "{\"server\":\"x\"}"));
    QVERIFY(errorAs<DecodeError>(failureOf(storage.load())));
    storage.remove();
    storage.remove();
    QTRY_VERIFY(!f.keychain->contains(f.session->keychainQuery()));
}

void TestQuorvelSession::tenantPath_data()
{
    QTest::addColumn<QString>("tenantId");
    QTest::addColumn<QString>("subPath");
    QTest::addColumn<QString>("path");
    QTest::newRow("empty sub-path") << u"t1"_qs << QString() << u"tenants/t1"_qs;
    QTest::newRow("sub-path") << u"t1"_qs << u"contacts"_qs << u"tenants/t1/contacts"_qs;
    QTest::newRow("query kept") << u"t1"_qs << u"contacts/c1?revision=3"_qs << u"tenants/t1/contacts/c1?revision=3"_qs;
    // The id is percent-encoded as a whole, so its slashes and question mark cannot add segments
    // or start a query. The sub-path goes in as it is, which is why the row above keeps its
    // "?revision=3".
    QTest::newRow("id is one segment") << u"a/../b?c"_qs << u"x"_qs << u"tenants/a%2F..%2Fb%3Fc/x"_qs;
}

void TestQuorvelSession::tenantPath()
{
    QFETCH(QString, tenantId);
    QFETCH(QString, subPath);
    QFETCH(QString, path);
    QCOMPARE(userOf(tenantId).tenantPath(subPath), path);
}

void TestQuorvelSession::bindingDigest()
{
    // Pins the exact digest for a fixed address and token. The "ö" makes the result depend on how
    // text is turned into bytes, so a change of encoding fails here too.
    QCOMPARE(sessionBindingDigest(u"https://api.example.com/v1/"_qs, u"tök"_qs),
             u"09a33a7e8d9d8128c8e484be336d587123b67db4cb86a948c676afe3fc6e79f1"_qs);
}

OSTRANE_TEST_MAIN(TestQuorvelSession)
#include "tst_QuorvelSession.moc"
