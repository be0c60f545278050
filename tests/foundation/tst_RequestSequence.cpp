/*
 * Follows a request through the session: checks before sending, the call to a stub server,
 * decoding, and what a failure does to the signed-in state. Replies are routed first, then a
 * coroutine is started and either awaited or left open while the test changes the session under
 * it. Delayed replies hold that window open. Tenant requests go below the user's tenant path,
 * while request() takes a whole path. Several tests end by checking whether the session survived,
 * since some failures end it and others must not.
 */
#include "foundation/api/APIError.h"
#include "foundation/core/PathSegment.h"
#include "foundation/core/UserText.h"
#include "foundation/session/QuorvelSession.h"

#include "support/Failure.h"
#include "support/TestRegistry.h"
#include "support/session/SessionFixture.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

using namespace ostrane;
using namespace ostrane::test;

namespace {

// The smallest record that can be decoded. The defaulted comparison lets QCOMPARE check a whole
// reply at once.
struct Item {
    QString id;
    bool operator==(const Item &) const = default;
};
OSTRANE_JSON_RECORD(Item, id)

const QString kUnreadable =
    u"The server returned data this app could not read. Please update the app or contact support."_qs;

// StubResponse::data() puts the object under a "data" member, which is where the session looks for
// the value.
StubResponse item(const QString &id)
{
    return StubResponse::data(QJsonObject{{u"id"_qs, id}});
}

// The code member marks this 403 as a request for consent. The permissions say what to ask: with
// an empty list there is no question to show and the refusal goes straight to the caller.
StubResponse consentRequired(const QJsonArray &permissions)
{
    return StubResponse::json(403,
                              QJsonObject{{u"error"_qs,
                                           QJsonObject{{u"code"_qs, u"ai_permission_required"_qs},
                                                       {u"message"_qs, u"Allow AI first."_qs},
                                                       {u"permissions"_qs, permissions}}}});
}

// The prompt builds its identity from kind and scope, here "account:summaries", which the consent
// test checks.
QJsonArray oneDisclosure()
{
    return QJsonArray{QJsonObject{{u"scope"_qs, u"summaries"_qs},
                                  {u"kind"_qs, u"account"_qs},
                                  {u"version"_qs, u"2"_qs},
                                  {u"title"_qs, u"Summaries"_qs},
                                  {u"body"_qs, QJsonArray{u"Text."_qs}},
                                  {u"accept"_qs, u"Allow"_qs},
                                  {u"decline"_qs, u"Not now"_qs},
                                  {u"processors"_qs, QJsonArray{u"P"_qs}}}};
}

} // namespace

class TestRequestSequence : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tenantRequestGoesBelowTheTenantPath_data();
    void tenantRequestGoesBelowTheTenantPath();
    void nobodySignedIn();
    void wholePathDuringRestoreKeepsTheRestore();
    void expiredRecordEndsTheSession_data();
    void expiredRecordEndsTheSession();
    void refusedServerLeavesTheSession();
    void lateReplyForAnotherSessionIsDropped();
    void rejectedToken_data();
    void rejectedToken();
    void decoding_data();
    void decoding();
    void consent_data();
    void consent();
    void consentAnsweredAfterTheSessionChanged();
    void sendDiscardsTheReply();
    void mediaLink_data();
    void mediaLink();
};

void TestRequestSequence::tenantRequestGoesBelowTheTenantPath_data()
{
    QTest::addColumn<QString>("subPath");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("query");
    QTest::newRow("tenant itself") << QString() << u"tenants/t1"_qs << QString();
    QTest::newRow("resource") << u"contacts"_qs << u"tenants/t1/contacts"_qs << QString();
    // The query travels inside the sub-path, yet it must reach the server as a query. A "?"
    // encoded into the path would make the server see another resource.
    QTest::newRow("query kept") << u"contacts/c1/numbers/n1?revision=4"_qs << u"tenants/t1/contacts/c1/numbers/n1"_qs
                                << u"revision=4"_qs;
}

void TestRequestSequence::tenantRequestGoesBelowTheTenantPath()
{
    QFETCH(QString, subPath);
    QFETCH(QString, path);
    QFETCH(QString, query);
    SessionFixture f;
    f.signIn(u"tok"_qs);
    f.server.route("PATCH", path, item(u"x"_qs));
    const JSONObject body{{u"revision"_qs, 3}, {u"name"_qs, u"Ann"_qs}};
    QCOMPARE(await(f.session->tenantRequest<Item>(subPath, u"PATCH"_qs, body)), Item{u"x"_qs});
    const RecordedRequest &sent = f.server.requests().constLast();
    QCOMPARE(sent.path, path);
    QCOMPARE(sent.query, query);
    QCOMPARE(sent.header("Authorization"), QByteArray("Bearer tok"));
    QCOMPARE(sent.header("Content-Type"), QByteArray("application/json"));
    // The body is compact JSON with its keys in sorted order: "revision" was put in first but
    // comes out after "name". Comparing bytes works because that order is stable.
    QCOMPARE(sent.body, QByteArray(R"({"name":"Ann","revision":3})"));
}

void TestRequestSequence::nobodySignedIn()
{
    SessionFixture f;
    // A new fixture is still restoring, and in that state request() would not end the session.
    // Clearing the flag selects the case of nobody being signed in.
    f.session->setRestoring(false);
    f.session->setError(u"Earlier."_qs);
    int invalidated = 0;
    f.session->setHooks({.sessionInvalidated = [&] { ++invalidated; }});

    auto tenant = errorAs<APIError>(failureOf(f.session->tenantRequest<Item>(u"contacts"_qs)));
    QCOMPARE(tenant->status(), 401);
    QVERIFY(!tenant->detail());
    QCOMPARE(f.session->generation(), 0); // the tenant form does not end anything

    auto whole = errorAs<APIError>(failureOf(f.session->request<Item>(u"me/agent"_qs)));
    QCOMPARE(whole->status(), 401);
    QVERIFY(!whole->retryAfter());
    QCOMPARE(f.session->generation(), 1); // the whole-path form ends the session anyway
    QCOMPARE(invalidated, 1);
    QCOMPARE(f.session->error(), u"Earlier."_qs);
    // Both 401 errors were made by the session itself. Without a token nothing may go out.
    QVERIFY(f.server.requests().isEmpty());
}

void TestRequestSequence::wholePathDuringRestoreKeepsTheRestore()
{
    SessionFixture f;
    await(f.session->storage().save(f.record(u"stored"_qs)));
    // The delay keeps the restore waiting for its user long enough for another request to be tried
    // in between.
    f.server.route("GET", u"me"_qs, StubResponse::data(SessionFixture::user()).withDelay(1000));
    QCoro::Task<> restoring = f.session->restore();
    // Waits until the restore has read the keychain and sent its request, so that the early call
    // below falls in the middle of it.
    QTRY_COMPARE(f.server.requests().size(), 1);

    auto early = errorAs<APIError>(failureOf(f.session->request<Item>(u"ai-permissions"_qs)));
    QCOMPARE(early->status(), 401);
    // Ending the session here would remove the stored record and break off a restore that is about
    // to succeed. The caller still gets its 401 and may try again later.
    QCOMPARE(f.session->generation(), 0);
    QVERIFY(f.keychain->contains(f.session->keychainQuery()));

    // The task is moved because awaiting consumes it. The restore then completes as if the early
    // call had not been made.
    await(std::move(restoring));
    QVERIFY(f.session->isSignedIn());
}

void TestRequestSequence::expiredRecordEndsTheSession_data()
{
    QTest::addColumn<QString>("expiresAt");
    QTest::newRow("now") << u"2030-01-01T12:00:00Z"_qs;
    QTest::newRow("unreadable") << u"tomorrow"_qs;
    QTest::newRow("empty") << QString();
}

void TestRequestSequence::expiredRecordEndsTheSession()
{
    QFETCH(QString, expiresAt);
    SessionFixture f;
    f.signIn(u"tok"_qs);
    // Drops what signing in may have sent, so that the empty list at the end speaks for the tenant
    // request alone.
    f.server.clearRequests();
    // setRecord() starts no expiry of its own, so it is the request that finds the record out of
    // date. An unreadable or empty expiry counts as expired, as in QuorvelDate::hasPassed().
    f.session->setRecord(f.record(u"tok"_qs, expiresAt));
    auto error = errorAs<APIError>(failureOf(f.session->tenantRequest<Item>(u"contacts"_qs)));
    QCOMPARE(error->status(), 401);
    QVERIFY(!f.session->isSignedIn());
    // Unlike a 401 sent by the server, an expiry noticed before sending ends the session without
    // setting an error text.
    QVERIFY(!f.session->error());
    QVERIFY(f.server.requests().isEmpty());
}

void TestRequestSequence::refusedServerLeavesTheSession()
{
    SessionFixture f;
    f.signIn(u"tok"_qs);
    f.session->setRecord(
        SessionRecord{u"http://10.1.2.3/v1/"_qs, u"tok"_qs, QString::fromLatin1(SessionFixture::kLater)});
    // The record has not expired, so the request gets as far as checking the address. A refused
    // address says nothing about the token, which is why the session stays signed in.
    auto error = errorAs<ValidationError>(failureOf(f.session->tenantRequest<Item>(u"contacts"_qs)));
    QCOMPARE(error->message(),
             u"Enter an HTTPS API address ending in /v1. Local HTTP is available only in development."_qs);
    QVERIFY(f.session->isSignedIn());
}

void TestRequestSequence::lateReplyForAnotherSessionIsDropped()
{
    SessionFixture f;
    f.signIn(u"old"_qs);
    f.server.route("GET", u"tenants/t1/contacts"_qs, item(u"x"_qs).withDelay(1000));
    QCoro::Task<Item> request = f.session->tenantRequest<Item>(u"contacts"_qs);
    // The request has to be on its way with the old token before the session is swapped. Otherwise
    // the test would not cover a late reply.
    QTRY_COMPARE(f.server.requestsTo("GET", u"tenants/t1/contacts"_qs).size(), 1);
    f.session->end();
    f.signIn(u"new"_qs);
    // The reply itself is a valid item, and the tenant is the same before and after. It is dropped
    // because it was asked for by a session that is over, and it must not reach the screens of the
    // new one.
    QVERIFY(errorAs<CancelledError>(failureOf(std::move(request))));
    QCOMPARE(f.session->record()->access_token, u"new"_qs);
}

void TestRequestSequence::rejectedToken_data()
{
    QTest::addColumn<bool>("tokenReplaced");
    QTest::newRow("token in use") << false;
    QTest::newRow("token replaced meanwhile") << true;
}

void TestRequestSequence::rejectedToken()
{
    QFETCH(bool, tokenReplaced);
    SessionFixture f;
    f.signIn(u"old"_qs);
    f.server.route("GET", u"tenants/t1/contacts"_qs, StubResponse::json(401, QJsonObject{}).withDelay(1000));
    QCoro::Task<Item> request = f.session->tenantRequest<Item>(u"contacts"_qs);
    if (tokenReplaced) {
        // Without this wait the new sign-in could come before the request had left, and the 401
        // would then be about the new token.
        QTRY_COMPARE(f.server.requestsTo("GET", u"tenants/t1/contacts"_qs).size(), 1);
        f.signIn(u"new"_qs);
    }
    // The caller sees the 401 in both rows, also after the token was replaced. Contrast the late
    // success above, which turns into a CancelledError.
    auto error = errorAs<APIError>(failureOf(std::move(request)));
    QCOMPARE(error->status(), 401);
    // A rejected token ends the session while it is still the one in use. If another has taken its
    // place, the 401 says nothing about the new one, so the session and its empty error stay as
    // they are.
    QCOMPARE(f.session->isSignedIn(), tokenReplaced);
    QCOMPARE(f.session->errorText(), tokenReplaced ? QString() : u"Your session has expired. Please sign in again."_qs);
}

void TestRequestSequence::decoding_data()
{
    QTest::addColumn<StubResponse>("reply");
    QTest::addColumn<QString>("outcome"); // the id, "none" for an absent value, or the failure text
    QTest::newRow("record") << item(u"a"_qs) << u"a"_qs;
    QTest::newRow("members beside data") << StubResponse::json(
        200, QJsonObject{{u"data"_qs, QJsonObject{{u"id"_qs, u"b"_qs}}}, {u"more"_qs, 1}})
                                         << u"b"_qs;
    // A null under "data" is a proper answer, "no value", and decodes to an empty optional. A
    // reply without the member, as in the next row, is unreadable even though the result type is
    // optional.
    QTest::newRow("null data") << StubResponse::data(QJsonValue::Null) << u"none"_qs;
    QTest::newRow("no data") << StubResponse::json(200, QJsonObject{}) << kUnreadable;
    QTest::newRow("empty body") << StubResponse{} << kUnreadable;
    QTest::newRow("wrong shape") << StubResponse::data(QJsonArray{}) << kUnreadable;
}

void TestRequestSequence::decoding()
{
    QFETCH(StubResponse, reply);
    QFETCH(QString, outcome);
    SessionFixture f;
    f.signIn(u"tok"_qs);
    f.server.route("GET", u"tenants/t1"_qs, reply);
    std::optional<Item> result;
    // The closure is a temporary, and the coroutine reaches its captures through it. That works
    // because failureOf() runs the task to its end within this statement; keeping the task for
    // later would leave it with a dead closure.
    const std::exception_ptr failure = failureOf(
        [&]() -> QCoro::Task<> { result = co_await f.session->tenantRequest<std::optional<Item>>(QString()); }());
    if (failure)
        QCOMPARE(userText(failure), outcome);
    else
        QCOMPARE(result ? result->id : u"none"_qs, outcome);
    // A reply that cannot be decoded is no verdict on the token, so it must not sign the user out.
    QVERIFY(f.session->isSignedIn());
}

void TestRequestSequence::consent_data()
{
    QTest::addColumn<bool>("presenter");
    QTest::addColumn<QJsonArray>("permissions");
    QTest::addColumn<std::optional<bool>>("answer"); // none: no question is asked
    QTest::addColumn<StubResponse>("repeat");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<int>("sends");

    const QJsonArray disclosures = oneDisclosure();
    // Two sends: the one that was refused, and the repeat after consent.
    QTest::newRow("allowed") << true << disclosures << std::optional<bool>(true) << item(u"ok"_qs) << u"ok"_qs << 2;
    QTest::newRow("declined") << true << disclosures << std::optional<bool>(false) << item(u"ok"_qs)
                              << u"Nothing was shared with the AI provider."_qs << 1;
    // A second refusal goes to the caller. The question is not asked again, so a server that keeps
    // refusing cannot trap the request in a loop.
    QTest::newRow("refused again") << true << disclosures << std::optional<bool>(true) << consentRequired(disclosures)
                                   << u"Allow AI first."_qs << 2;
    QTest::newRow("no presenter") << false << disclosures << std::optional<bool>() << item(u"ok"_qs)
                                  << u"Allow AI first."_qs << 1;
    QTest::newRow("no disclosures") << true << QJsonArray{} << std::optional<bool>() << item(u"ok"_qs)
                                    << u"Allow AI first."_qs << 1;
}

void TestRequestSequence::consent()
{
    QFETCH(bool, presenter);
    QFETCH(QJsonArray, permissions);
    QFETCH(std::optional<bool>, answer);
    QFETCH(StubResponse, repeat);
    QFETCH(QString, outcome);
    QFETCH(int, sends);
    SessionFixture f;
    f.signIn(u"tok"_qs);
    // Somebody has to be registered to show the question. Without a presenter the request would
    // wait for an answer that nobody can give, so the refusal is passed on at once.
    if (presenter)
        f.session->aiPermission()->registerPresenter(QUuid::createUuid());
    // Two routes for the same path are used up in order: the refusal answers the first send and
    // the repeat reply the second.
    f.server.route("POST", u"call-history/c1/summary"_qs, consentRequired(permissions));
    f.server.route("POST", u"call-history/c1/summary"_qs, repeat);
    int asked = 0;
    connect(f.session->aiPermission(), &AIPermissionPrompt::pendingChanged, this, [&] {
        // The signal also comes when the question goes away. Without this check one question would
        // be counted twice and the pending entry read while there is none.
        if (!f.session->aiPermission()->hasPending())
            return;
        ++asked;
        QCOMPARE(f.session->aiPermission()->pending()->permissions.constFirst().identity(), u"account:summaries"_qs);
        // Queued, so the answer arrives after the signal handler has returned, as a click would,
        // and not while the prompt is still announcing its question. Rows without an answer expect
        // no question, so the optional is not read for them.
        QMetaObject::invokeMethod(
            f.session->aiPermission(), [&f, answer] { f.session->aiPermission()->answer(*answer); },
            Qt::QueuedConnection);
    });

    QString result;
    const std::exception_ptr failure = failureOf([&]() -> QCoro::Task<> {
        result = (co_await f.session->request<Item>(u"call-history/c1/summary"_qs, u"POST"_qs)).id;
    }());
    QCOMPARE(failure ? userText(failure).value_or(QString()) : result, outcome);
    QCOMPARE(asked, answer ? 1 : 0);
    QCOMPARE(f.server.requestsTo("POST", u"call-history/c1/summary"_qs).size(), sends);
    // Declining is reported with a code of its own, so callers can tell the user's choice from the
    // server's refusal.
    if (QByteArray(QTest::currentDataTag()) == "declined")
        QCOMPARE(errorAs<APIError>(failure)->code(), u"ai_declined"_qs);
    QVERIFY(f.session->isSignedIn());
}

void TestRequestSequence::consentAnsweredAfterTheSessionChanged()
{
    SessionFixture f;
    f.signIn(u"first"_qs);
    f.session->aiPermission()->registerPresenter(QUuid::createUuid());
    f.server.route("GET", u"tenants/t1/insights"_qs, consentRequired(oneDisclosure()));
    // Would be served if the request were repeated. The value turns up in the result if the answer
    // is taken for the new session.
    f.server.route("GET", u"tenants/t1/insights"_qs, item(u"leak"_qs));
    QCoro::Task<Item> request = f.session->tenantRequest<Item>(u"insights"_qs);
    QTRY_VERIFY(f.session->aiPermission()->hasPending());

    f.signIn(u"second"_qs); // another person signs in while the question is open
    // The yes answers a question put for the first sign-in. It must not let that request go on
    // with the token of the second.
    f.session->aiPermission()->answer(true);
    QVERIFY(errorAs<CancelledError>(failureOf(std::move(request))));
    QCOMPARE(f.server.requestsTo("GET", u"tenants/t1/insights"_qs).size(), 1); // never sent with "second"
}

void TestRequestSequence::sendDiscardsTheReply()
{
    SessionFixture f;
    f.signIn(u"tok"_qs);
    StubResponse empty;
    empty.status = 204;
    // The slash in the id stays encoded as %2F, so "b/1" is a single segment. send() goes below
    // the tenant path like tenantRequest(), and a 204 without a body is a success for it because
    // it decodes nothing.
    f.server.route("DELETE", u"tenants/t1/blocked-numbers/b%2F1"_qs, empty);
    await(f.session->send(u"blocked-numbers/"_qs + pathSegment(u"b/1"_qs), u"DELETE"_qs));
    const RecordedRequest &sent = f.server.requests().constLast();
    QCOMPARE(sent.method, QByteArray("DELETE"));
    QVERIFY(sent.body.isEmpty());
    QVERIFY(!sent.hasHeader("Content-Type"));
}

void TestRequestSequence::mediaLink_data()
{
    QTest::addColumn<bool>("voicemail");
    QTest::addColumn<bool>("download");
    QTest::addColumn<StubResponse>("reply");
    QTest::addColumn<QString>("outcome"); // the address, or the failure text
    const StubResponse playable =
        StubResponse::data(QJsonObject{{u"url"_qs, u"https://media.example.com/a.mp3?filename=a.mp3"_qs}});
    QTest::newRow("recording to play") << false << false << playable
                                       << u"https://media.example.com/a.mp3?filename=a.mp3"_qs;
    QTest::newRow("voicemail to download")
        << true << true << playable << u"https://media.example.com/a.mp3?filename=a.mp3"_qs;
    // A well-formed address with a scheme the player is not given. It gets a text of its own,
    // whereas a reply without any address counts as unreadable.
    QTest::newRow("address refused") << false << false
                                     << StubResponse::data(QJsonObject{{u"url"_qs, u"ftp://media.example.com/a"_qs}})
                                     << u"The server returned an audio address this app can’t play."_qs;
    QTest::newRow("no url") << true << false << StubResponse::data(QJsonObject{}) << kUnreadable;
}

void TestRequestSequence::mediaLink()
{
    QFETCH(bool, voicemail);
    QFETCH(bool, download);
    QFETCH(StubResponse, reply);
    QFETCH(QString, outcome);
    SessionFixture f;
    f.signIn(u"tok"_qs);
    // The two kinds of source live in different places: voicemail below the tenant, recordings at
    // a whole path.
    const QString path =
        voicemail ? u"tenants/t1/voicemail-boxes/b1/messages/m1/link"_qs : u"call-history/c1/recording-link"_qs;
    f.server.route("POST", path, reply);
    const MediaSource source =
        voicemail ? MediaSource::voicemail(u"b1"_qs, u"m1"_qs) : MediaSource::recording(u"c1"_qs);
    QUrl url;
    const std::exception_ptr failure =
        failureOf([&]() -> QCoro::Task<> { url = co_await f.session->mediaLink(source, download); }());
    QCOMPARE(failure ? userText(failure).value_or(QString()) : url.toString(), outcome);
    const RecordedRequest &sent = f.server.requests().constLast();
    QCOMPARE(sent.path, path);
    // Playing and downloading share one address and differ in the purpose sent. The link comes
    // back unchanged, with its query.
    QCOMPARE(sent.body, download ? QByteArray(R"({"purpose":"download"})") : QByteArray(R"({"purpose":"play"})"));
    QVERIFY(f.session->isSignedIn());
}

OSTRANE_TEST_MAIN(TestRequestSequence)
#include "tst_RequestSequence.moc"
