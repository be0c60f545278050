/*
 * Runs APIClient over real sockets on loopback and checks what goes out, what comes back and how
 * failures read. Most tests set a route on a stub server made anew for each row, drive the
 * client's coroutine with await() or failureOf(), then inspect the requests the stub recorded.
 * Where an answer has to be malformed, cut or endless, a bare TCP server writes the bytes itself.
 * Update advice, service status and the default TLS configuration are process-wide, so the tests
 * that touch them set them first or put them back.
 */
#include "foundation/api/APIClient.h"
#include "foundation/api/APIError.h"
#include "foundation/api/AppBuild.h"
#include "foundation/api/AppUpdate.h"
#include "foundation/api/ServiceStatus.h"
#include "foundation/core/TransportFailureText.h"

#include "support/Failure.h"
#include "support/StubApiServer.h"
#include "support/TestRegistry.h"

#include <QChildEvent>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <malloc.h>

using namespace ostrane;
using namespace ostrane::test;

// The address sanitizer's count of the heap in use (what its quarantine keeps aside is not in
// use); absent from a build without it.
// NOLINTNEXTLINE(bugprone-reserved-identifier): the runtime's own name
extern "C" size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));

namespace {

/// Counts the network replies that a session makes and frees, and notes one freed while `within`
/// holds (inside a call that finishes it).
class ReplyWatch : public QObject
{
public:
    // Works as an event filter on the session because replies become its children, so the request
    // itself needs no hook. It has to be in place before the request starts, or the reply's
    // ChildAdded goes by unseen.
    explicit ReplyWatch(QObject *session) { session->installEventFilter(this); }

    bool within = false;
    bool freedWithin = false;
    int freed = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // A child may still be under construction when this event arrives, so it is used only as a
        // QObject and never cast to a reply.
        if (event->type() == QEvent::ChildAdded) {
            connect(static_cast<QChildEvent *>(event)->child(), &QObject::destroyed, this, [this] {
                // Runs at the real deletion, not when deleteLater() is called. Reading `within`
                // here therefore tells a reply deleted inside the finishing call from one deleted
                // on a later turn of the event loop.
                ++freed;
                freedWithin = freedWithin || within;
            });
        }
        // False lets the session handle the event as if nobody watched.
        return false;
    }
};

/// The bytes of heap the process holds now: the sanitizer's count where it runs, else malloc's.
qint64 heldHeapBytes()
{
    // A weak symbol that nothing defines has a null address, so this asks whether the sanitizer's
    // runtime is linked in.
    if (__sanitizer_get_current_allocated_bytes)
        return qint64(__sanitizer_get_current_allocated_bytes());
    // Large blocks are mapped on their own and counted in hblkhd, not in uordblks; without the
    // sum, big reply buffers would escape the measure.
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks) + qint64(info.hblkhd);
}

APIClient clientFor(const StubApiServer &server, std::optional<QString> token = std::nullopt)
{
    return APIClient(ServerAddress::parse(server.baseUrl().toString(), true), std::move(token));
}

// Puts the detail under "error", the place from which APIError takes its code and message.
StubResponse errorBody(int status, const QJsonObject &detail)
{
    return StubResponse::json(status, QJsonObject{{u"error"_qs, detail}});
}

/// A stand-in on loopback that answers the first request with a 200 head and then writes
/// `chunk` bytes of blanks every `everyMs` while fewer than four chunks wait in its buffer, for
/// as long as the client reads; it counts what it wrote and notes the client's hang-up.
class EndlessAnswerServer
{
public:
    // Connecting alone gets no answer; the first bytes of a request do. The socket is the context
    // of the timer's connection, so ticks stop reaching the lambda once the socket is destroyed.
    EndlessAnswerServer(QByteArray head, qint64 chunk, int everyMs)
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server,
                         [this, head = std::move(head), chunk, everyMs] {
                             QTcpSocket *socket = m_server.nextPendingConnection();
                             QObject::connect(socket, &QTcpSocket::disconnected, socket, [this] { closed = true; });
                             QObject::connect(socket, &QTcpSocket::readyRead, socket, [=, this] {
                                 socket->readAll();
                                 // An active pump means the head is already out. A request can
                                 // arrive in several pieces, and a second head would land in the
                                 // middle of the body.
                                 if (m_pump.isActive())
                                     return;
                                 // `head` is a header line with its own line end, so the last CRLF
                                 // here is the blank line that closes the head.
                                 socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n" + head + "\r\n");
                                 QObject::connect(&m_pump, &QTimer::timeout, socket, [=, this] {
                                     // bytesToWrite() falls only as the system takes the data, so
                                     // a client that stops reading soon stops the writing. With
                                     // chunks of 256 KiB the socket's queue stays below five of
                                     // them, 1.25 MiB.
                                     if (socket->bytesToWrite() < 4 * chunk)
                                         written += socket->write(QByteArray(chunk, ' '));
                                 });
                                 m_pump.start(everyMs);
                             });
                         });
    }
    bool listen() { return m_server.listen(QHostAddress::LocalHost); }
    // Meaningful only after listen(), which picks a free port.
    QString url() const { return u"http://127.0.0.1:%1/v1"_qs.arg(m_server.serverPort()); }
    // Ends the writing but leaves the connection open.
    void stop() { m_pump.stop(); }

    qint64 written = 0;
    bool closed = false;

private:
    QTcpServer m_server;
    // Declared after the server and so destroyed before it: no tick can reach a socket while the
    // server tears it down.
    QTimer m_pump;
};

} // namespace

class TestAPIClient : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void sendsWhatItWasGiven_data();
    void sendsWhatItWasGiven();
    void refusesPathsBeforeSending_data();
    void refusesPathsBeforeSending();
    void resolvesBelowDeeperBase();
    void statuses_data();
    void statuses();
    void errorReplyCarriesDetailAndAdvice();
    void keepsNoCookies();
    void cancellationIsNotAFailure();
    void transportFailuresReadAsSentences_data();
    void transportFailuresReadAsSentences();
    void garbageIsNotAnHttpReply();
    void anAnswerIsWholeAtTheLengthItAnnounces_data();
    void anAnswerIsWholeAtTheLengthItAnnounces();
    void aClosedSessionEndsWhatIsOutAndSendsNothingMore_data();
    void aClosedSessionEndsWhatIsOutAndSendsNothingMore();
    void limitsTheWholeExchangeAndItsSize_data();
    void limitsTheWholeExchangeAndItsSize();
    void oversizedAnswerHoldsNoMoreThanTheCap_data();
    void oversizedAnswerHoldsNoMoreThanTheCap();
    void httpsTrustsOnlyKnownAuthorities();
    void fetchDecodesTheEnvelope_data();
    void fetchDecodesTheEnvelope();

private:
    std::unique_ptr<StubApiServer> m_server;
};

void TestAPIClient::initTestCase()
{
    // sendsWhatItWasGiven dereferences appBuild() to check a header. A failure here keeps the
    // other tests from running without it.
    QVERIFY2(appBuild(), "tests run with the bundle information beside them");
}

void TestAPIClient::init()
{
    // Qt Test calls init() before every data row, so each starts with an empty request log and may
    // assert exact counts.
    m_server = std::make_unique<StubApiServer>();
    QVERIFY(m_server->start());
}

void TestAPIClient::sendsWhatItWasGiven_data()
{
    QTest::addColumn<QString>("token");
    QTest::addColumn<APIRequest>("request");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QByteArray>("authorization");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("body");

    // The boundary is fixed so that the multipart row can compare the header and the body byte for
    // byte.
    const MultipartForm form{
        {{u"text"_qs, u"hi"_qs}}, {{u"image"_qs, u"a.png"_qs, u"image/png"_qs, "PNG"}}, u"Dunmarra-B"_qs};
    // An empty token column means no token at all, and an empty header or body column means that
    // nothing of the kind may be sent.
    QTest::newRow("GET without token") << QString() << APIRequest{.path = u"me"_qs} << u"me"_qs << QString()
                                       << QByteArray() << QByteArray() << QByteArray();
    QTest::newRow("query and empty segment kept")
        << u"t1"_qs << APIRequest{.path = u"calls//42?status=open&limit=10"_qs} << u"calls//42"_qs
        << u"status=open&limit=10"_qs << QByteArray("Bearer t1") << QByteArray() << QByteArray();
    // Decoded, this would read contacts/a/b?c: the id would split into two segments and start a
    // query. The escapes must reach the server untouched.
    QTest::newRow("escaped id stays one segment")
        << u"t1"_qs << APIRequest{.path = u"contacts/a%2Fb%3Fc"_qs, .method = u"DELETE"_qs} << u"contacts/a%2Fb%3Fc"_qs
        << QString() << QByteArray("Bearer t1") << QByteArray() << QByteArray();
    // The odd capitals check that header names are compared without regard to case. The expected
    // body has its keys sorted, "n" before "username", although they are given the other way
    // round.
    QTest::newRow("JSON body; extra Authorization and Content-Type lose")
        << u"t1"_qs
        << APIRequest{.path = u"auth/login"_qs,
                      .method = u"POST"_qs,
                      .json = JSONObject{{u"username"_qs, u"ann"_qs}, {u"n"_qs, 1}},
                      .headers = {{u"AUTHORIZATION"_qs, u"Bearer stolen"_qs}, {u"Content-Type"_qs, u"text/plain"_qs}}}
        << u"auth/login"_qs << QString() << QByteArray("Bearer t1") << QByteArray("application/json")
        << QByteArray(R"({"n":1,"username":"ann"})");
    // The caller's header goes even though no token is there to take its place.
    QTest::newRow("extra Authorization dropped without token")
        << QString() << APIRequest{.path = u"me"_qs, .headers = {{u"authorization"_qs, u"Bearer x"_qs}}} << u"me"_qs
        << QString() << QByteArray() << QByteArray() << QByteArray();
    QTest::newRow("JSON wins over multipart")
        << QString() << APIRequest{.path = u"x"_qs, .method = u"POST"_qs, .json = JSONObject{}, .multipart = form}
        << u"x"_qs << QString() << QByteArray() << QByteArray("application/json") << QByteArray("{}");
    QTest::newRow("multipart") << QString() << APIRequest{.path = u"x"_qs, .method = u"POST"_qs, .multipart = form}
                               << u"x"_qs << QString() << QByteArray()
                               << QByteArray("multipart/form-data; boundary=Dunmarra-B") << form.body();
    QTest::newRow("raw") << QString()
                         << APIRequest{.path = u"x"_qs,
                                       .method = u"PUT"_qs,
                                       .raw = RawBody{"\x01\x02", u"image/png"_qs}}
                         << u"x"_qs << QString() << QByteArray() << QByteArray("image/png") << QByteArray("\x01\x02");
    QTest::newRow("body-less POST") << u"t1"_qs << APIRequest{.path = u"auth/logout"_qs, .method = u"POST"_qs}
                                    << u"auth/logout"_qs << QString() << QByteArray("Bearer t1") << QByteArray()
                                    << QByteArray();
}

void TestAPIClient::sendsWhatItWasGiven()
{
    QFETCH(QString, token);
    QFETCH(APIRequest, request);
    QFETCH(QString, path);
    QFETCH(QString, query);
    QFETCH(QByteArray, authorization);
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, body);
    m_server->route(request.method.toUtf8(), path, StubResponse::data(QJsonObject{}));
    // The table cannot hold an optional, so an empty string is turned back into "no token" here.
    const std::optional<QString> usedToken = token.isEmpty() ? std::nullopt : std::optional<QString>(token);

    const QByteArray reply = await(clientFor(*m_server, usedToken).request(request));
    // request() hands over the whole envelope as bytes; taking "data" out of it is left to
    // fetch().
    QCOMPARE(reply, QByteArray(R"({"data":{}})"));

    // Counted before constFirst() below, which needs a non-empty list; it also shows that nothing
    // was sent twice.
    QCOMPARE(m_server->requests().size(), 1);
    const RecordedRequest &sent = m_server->requests().constFirst();
    QCOMPARE(sent.method, request.method.toUtf8());
    QCOMPARE(sent.path, path);
    QCOMPARE(sent.query, query);
    QCOMPARE(sent.header("Accept"), QByteArray("application/json"));
    QCOMPARE(sent.header("X-App-Build"), appBuild()->toUtf8());
    QCOMPARE(sent.header("Authorization"), authorization);
    QCOMPARE(sent.header("Content-Type"), contentType);
    QCOMPARE(sent.body, body);
    QVERIFY(!sent.hasHeader("Cookie"));
}

// As relative references these would not stay below the base: a leading slash replaces its path, a
// scheme or double slash its host, and "calls:" reads as a scheme. Others change meaning only once
// decoded, so the check has to look at both forms.
void TestAPIClient::refusesPathsBeforeSending_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("leading slash") << u"/calls"_qs;
    QTest::newRow("scheme and host") << u"https://evil.example/v1/calls"_qs;
    QTest::newRow("host") << u"//evil.example/v1/calls"_qs;
    QTest::newRow("colon in first segment") << u"calls:batch"_qs;
    QTest::newRow("fragment") << u"calls#top"_qs;
    QTest::newRow("backslash") << u"calls\\42"_qs;
    QTest::newRow("escaped backslash") << u"calls/%5C42"_qs;
    // The first ".." cancels "calls" and the second leaves the base: /v1/calls/../../admin comes
    // to /admin.
    QTest::newRow("climbing out") << u"calls/../../admin"_qs;
    QTest::newRow("leading dot") << u"./calls"_qs;
    QTest::newRow("dot inside") << u"a/./b"_qs;
    // Hex digits in an escape may be of either case, so both spellings of the dot have to be
    // recognized.
    QTest::newRow("escaped dots") << u"a/%2e%2E/b"_qs;
    // A single segment after "contacts" until it is decoded; then contacts/x/../../admin comes to
    // admin. An escaped slash alone is accepted, as the a%2Fb row above shows; the dots behind it
    // are what is refused.
    QTest::newRow("escaped slash hiding dots") << u"contacts/x%2F..%2F..%2Fadmin"_qs;
    QTest::newRow("escaped NUL") << u"contacts/x%00.json"_qs;
    QTest::newRow("space") << u"calls/4 2"_qs;
}

void TestAPIClient::refusesPathsBeforeSending()
{
    QFETCH(QString, path);
    // The refusal comes through the task, like a failure of the network, so callers have one place
    // to catch it.
    const auto error = errorAs<ValidationError>(failureOf(clientFor(*m_server).request({.path = path})));
    QVERIFY(error);
    QCOMPARE(error->message(), u"Invalid API path."_qs);
    // The empty log shows that the path was checked before anything was sent, not turned down by
    // the server.
    QCOMPARE(m_server->requests().size(), 0);
}

void TestAPIClient::resolvesBelowDeeperBase()
{
    const APIClient client(ServerAddress::parse(u"http://127.0.0.1:%1/api/v1"_qs.arg(m_server->port()), true));
    // No route is set, so the failure is expected and serves only to finish the exchange; the
    // recorded path is what counts.
    const auto error = errorAs<APIError>(failureOf(client.request({.path = u"calls"_qs})));
    QVERIFY(error);
    QCOMPARE(m_server->requests().constFirst().path, u"/api/v1/calls"_qs);
}

void TestAPIClient::statuses_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("succeeds");
    // 299 and 300, in the next loop, sit on either side of the boundary: success is 200 to 299.
    for (int status : {200, 204, 299})
        QTest::addRow("%d", status) << status << true;
    for (int status : {300, 302, 404, 500})
        QTest::addRow("%d", status) << status << false;
}

void TestAPIClient::statuses()
{
    QFETCH(int, status);
    QFETCH(bool, succeeds);
    StubResponse response;
    response.status = status;
    // HTTP allows no body with a 204; bytes sent after it would be stray data on the connection.
    response.body = status == 204 ? QByteArray() : QByteArray("body");
    // Sent on every row, so that 300 and 302 have somewhere to go. The target answers with
    // success, so following it would show twice: as a success and as a second request.
    response.headers = {{"Location", m_server->baseUrl().toEncoded() + "/elsewhere"}};
    m_server->route("GET", u"here"_qs, response);
    m_server->route("GET", u"elsewhere"_qs, StubResponse::data(QJsonObject{}));

    // The client is a temporary, gone at the end of this statement while the request is still out.
    // The coroutine must therefore own whatever it needs after its first suspension.
    QCoro::Task<QByteArray> task = clientFor(*m_server).request({.path = u"here"_qs});
    if (succeeds) {
        QCOMPARE(await(std::move(task)), response.body);
    } else {
        const auto error = errorAs<APIError>(failureOf(std::move(task)));
        QVERIFY(error);
        QCOMPARE(error->status(), status);
        // "body" is not JSON, so the error has only its status to offer.
        QVERIFY(!error->detail());
    }
    QCOMPARE(m_server->requests().size(), 1); // a redirect is never followed
}

void TestAPIClient::errorReplyCarriesDetailAndAdvice()
{
    // Both objects outlive a test, and values left in them could make the checks below pass for
    // the wrong reason.
    AppUpdate::shared()->apply({});
    ServiceStatus::shared()->setWords(std::nullopt);
    // The blanks around 30 are deliberate: the header's value has to be trimmed before it is read
    // as a number.
    m_server->route("POST", u"slow"_qs,
                    errorBody(429, {{u"code"_qs, u"rate_limited"_qs}, {u"message"_qs, u"Slow down."_qs}})
                        .withHeader("Retry-After", " 30 "));
    // The note travels percent-encoded, since a header is no place for free text:
    // "Please%20update" has to come out as "Please update".
    m_server->route("GET", u"down"_qs,
                    StubResponse::json(503, QJsonObject{})
                        .withHeader("X-App-Update", "required")
                        .withHeader("X-App-Update-Note", "Please%20update")
                        .withHeader("X-Service-Status", "Maintenance"));

    const auto limited =
        errorAs<APIError>(failureOf(clientFor(*m_server).request({.path = u"slow"_qs, .method = u"POST"_qs})));
    QVERIFY(limited);
    QCOMPARE(limited->status(), 429);
    QCOMPARE(limited->code(), u"rate_limited"_qs);
    QCOMPARE(limited->description(), u"Slow down."_qs);
    QCOMPARE(limited->retryAfter(), 30);
    // A reply without update headers leaves the advice as it was.
    QCOMPARE(AppUpdate::shared()->strength(), AppUpdate::Strength::none);

    const auto down = errorAs<APIError>(failureOf(clientFor(*m_server).request({.path = u"down"_qs})));
    QVERIFY(down);
    QCOMPARE(down->status(), 503);
    QVERIFY(!down->detail()); // {} is not an error body
    // Polled, because the advice need not have been applied by the time the failure reaches the
    // caller.
    QTRY_COMPARE(AppUpdate::shared()->strength(), AppUpdate::Strength::required);
    QCOMPARE(AppUpdate::shared()->note(), u"Please update"_qs);
    QCOMPARE(ServiceStatus::shared()->words(), u"Maintenance"_qs);
    AppUpdate::shared()->apply({});
}

void TestAPIClient::keepsNoCookies()
{
    // Path=/ makes the cookie fit the second request too. Both requests go over the shared
    // session, where a cookie jar would have kept it.
    m_server->route("GET", u"me"_qs, StubResponse::data(QJsonObject{}).withHeader("Set-Cookie", "sid=abc; Path=/"));
    await(clientFor(*m_server).request({.path = u"me"_qs}));
    await(clientFor(*m_server).request({.path = u"me"_qs}));
    QCOMPARE(m_server->requests().size(), 2);
    QVERIFY(!m_server->requests().at(1).hasHeader("Cookie"));
}

void TestAPIClient::cancellationIsNotAFailure()
{
    // The answer is 10 s away and failureOf() is given 5 s, so only the cancellation can end the
    // request in time.
    m_server->route("GET", u"slow"_qs, StubResponse::data(QJsonObject{}).withDelay(10'000));
    CancellationToken cancellation;
    ReplyWatch replies(APIClient::sharedURLSession());
    // Cancels from the server's signal, when the request is known to have arrived. The token is
    // captured by copy and still cancels the request, so copies have to share their state.
    connect(m_server.get(), &StubApiServer::requestReceived, this, [cancellation, &replies] {
        replies.within = true;
        cancellation.cancel();
        replies.within = false;
    });
    const std::exception_ptr failure =
        failureOf(clientFor(*m_server).request({.path = u"slow"_qs, .cancellation = cancellation}), 5000);
    QVERIFY(errorAs<CancelledError>(failure));
    // The abort finished the reply and ended the request inside it: the reply, still emitting
    // there, is freed only once that is over.
    QVERIFY(!replies.freedWithin);
    // Turns the event loop so that a deferred deletion can happen. Exactly one proves that the
    // reply is neither leaked nor followed by another.
    QTRY_COMPARE(replies.freed, 1);
}

void TestAPIClient::transportFailuresReadAsSentences_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<int>("code");
    // Tells a caller whether the server may already have acted on the message; false only where no
    // connection came about.
    QTest::addColumn<bool>("bodySent");
    QTest::addColumn<QString>("text");
    QTest::newRow("nothing listens")
        << u"refused"_qs << int(QNetworkReply::ConnectionRefusedError) << false
        << u"Couldn’t reach the server. Check your internet connection, then try again."_qs;
    QTest::newRow("closed after the body went out") << u"dropped"_qs << int(QNetworkReply::RemoteHostClosedError)
                                                    << true << u"The connection to the server was lost. Try again."_qs;
    // Qt hands the byte over as a whole answer: the connection was lost all the same.
    QTest::newRow("closed before the announced length")
        << u"cut"_qs << int(QNetworkReply::RemoteHostClosedError) << true
        << u"The connection to the server was lost. Try again."_qs;
    QTest::newRow("no answer in time") << u"slow"_qs << int(QNetworkReply::TimeoutError) << true
                                       << u"The server took too long to answer. Try again in a moment."_qs;
}

void TestAPIClient::transportFailuresReadAsSentences()
{
    QFETCH(QString, failure);
    QFETCH(int, code);
    QFETCH(bool, bodySent);
    QFETCH(QString, text);
    // Built before the server may be dropped below, because the address needs the server's port.
    const APIClient client = clientFor(*m_server);
    if (failure == u"refused")
        m_server.reset(); // nothing listens on that port any more
    else if (failure == u"slow")
        m_server->route("POST", u"messages"_qs, StubResponse::data({}).withDelay(3000));
    else
        m_server->route("POST", u"messages"_qs, failure == u"cut" ? StubResponse::cutShort() : StubResponse::dropped());
    // The 500 ms limit runs out well before the slow row's answer, due after 3000 ms.
    const auto error =
        errorAs<NetworkError>(failureOf(client.request({.path = u"messages"_qs,
                                                        .method = u"POST"_qs,
                                                        .json = JSONObject{{u"body"_qs, JSONValue(u"Hi"_qs)}},
                                                        .timeLimit = std::chrono::milliseconds(500)})));
    QVERIFY(error);
    QCOMPARE(error->code(), QNetworkReply::NetworkError(code));
    QCOMPARE(error->description(), text);
    QCOMPARE(error->bodySent(), bodySent);
    // The network layer's own words stay for the log.
    QVERIFY(!error->detail().isEmpty());
    QVERIFY(error->detail() != text);
    // The refused row has no server left to ask. In the others the recorded body confirms
    // `bodySent`: it had arrived whole before the exchange failed.
    if (m_server)
        QCOMPARE(m_server->requestsTo("POST", u"messages"_qs).constFirst().body, QByteArray(R"({"body":"Hi"})"));
}

void TestAPIClient::garbageIsNotAnHttpReply()
{
    QTcpServer garbage;
    QVERIFY(garbage.listen(QHostAddress::LocalHost));
    connect(&garbage, &QTcpServer::newConnection, this, [&garbage] {
        QTcpSocket *socket = garbage.nextPendingConnection();
        connect(socket, &QTcpSocket::readyRead, socket, [socket] {
            // Ends in a blank line, as an HTTP head does, but has no HTTP status line.
            socket->write("SSH-2.0-OpenSSH\r\n\r\n");
            socket->disconnectFromHost();
        });
    });
    const APIClient client(ServerAddress::parse(u"http://127.0.0.1:%1/v1"_qs.arg(garbage.serverPort()), true));
    const std::exception_ptr failure = failureOf(client.request({.path = u"me"_qs}));
    QVERIFY(failure);
    // An APIError would claim that the server answered with a status, and there was none. Which of
    // the two other kinds comes out depends on where the nonsense is noticed, so both pass.
    QVERIFY(!errorAs<APIError>(failure));
    QVERIFY(errorAs<ValidationError>(failure) || errorAs<NetworkError>(failure));
}

void TestAPIClient::anAnswerIsWholeAtTheLengthItAnnounces_data()
{
    const QByteArray envelope = R"({"data":{}})";
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QByteArray>("body"); // empty: the connection was lost
    // The envelope is 11 bytes long. HTTP lets a repeated identical length count as one, so "11,
    // 11" must not be taken for unreadable or for a mismatch.
    QTest::newRow("length as a list of the same length")
        << "HTTP/1.1 200 OK\r\nContent-Length: 11, 11\r\n\r\n" + envelope << envelope;
    // One byte of 100 arrives. If the list were ignored as no length at all, the close would make
    // this look like a whole answer.
    QTest::newRow("a list cut short") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 100,100\r\n\r\n{")
                                      << QByteArray();
    // Without a length the close is the regular end of the body, so here it must not count as a
    // lost connection.
    QTest::newRow("no length: up to the close") << "HTTP/1.1 200 OK\r\n\r\n" + envelope << envelope;
    // The length counts the encoded bytes; decoded, the answer may be shorter.
    const QByteArray deflated = qCompress(envelope).mid(4);
    // mid(4) drops the size that qCompress() puts in front and leaves the zlib stream that
    // "deflate" stands for. So short a text grows when compressed, and comparing the announced
    // length with the decoded bytes would wrongly report a cut.
    QVERIFY(deflated.size() > envelope.size());
    QTest::newRow("deflated, shorter once decoded")
        << "HTTP/1.1 200 OK\r\nContent-Encoding: deflate\r\nContent-Length: " + QByteArray::number(deflated.size())
            + "\r\n\r\n" + deflated
        << envelope;
}

void TestAPIClient::anAnswerIsWholeAtTheLengthItAnnounces()
{
    QFETCH(QByteArray, answer);
    QFETCH(QByteArray, body);
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    connect(&server, &QTcpServer::newConnection, this, [&server, answer] {
        QTcpSocket *socket = server.nextPendingConnection();
        connect(socket, &QTcpSocket::readyRead, socket, [socket, answer] {
            socket->readAll();
            socket->write(answer);
            // Closes only once the pending bytes are written, so the client gets the full answer
            // before the end.
            socket->disconnectFromHost();
        });
    });
    const APIClient client(ServerAddress::parse(u"http://127.0.0.1:%1/v1"_qs.arg(server.serverPort()), true));
    QCoro::Task<QByteArray> task = client.request({.path = u"me"_qs});
    if (!body.isEmpty()) {
        QCOMPARE(await(std::move(task)), body);
        return;
    }
    const auto error = errorAs<NetworkError>(failureOf(std::move(task)));
    QVERIFY(error);
    // The same code as for a connection dropped with no answer, so callers need not tell the two
    // apart.
    QCOMPARE(error->code(), QNetworkReply::RemoteHostClosedError);
}

void TestAPIClient::aClosedSessionEndsWhatIsOutAndSendsNothingMore_data()
{
    QTest::addColumn<bool>("deleted");
    QTest::newRow("closed") << false;
    QTest::newRow("deleted") << true;
}

void TestAPIClient::aClosedSessionEndsWhatIsOutAndSendsNothingMore()
{
    QFETCH(bool, deleted);
    m_server->route("POST", u"messages"_qs, StubResponse::data({}).withDelay(10'000));
    auto session = std::make_unique<URLSession>();
    // The client is handed a plain pointer to the session, so in the "deleted" row it must not be
    // used again once the session is gone.
    const APIClient client(ServerAddress::parse(m_server->baseUrl().toString(), true), std::nullopt, session.get());
    QSignalSpy arrived(m_server.get(), &StubApiServer::requestReceived);
    QCoro::Task<QByteArray> out = client.request({.path = u"messages"_qs, .method = u"POST"_qs});
    // Waits until the request has reached the server; otherwise the session could end before
    // anything was out.
    QVERIFY(arrived.wait());
    if (deleted)
        session.reset();
    else
        session->close();
    // Ended by then, not at some later turn of the event loop.
    QVERIFY(out.isReady());
    QVERIFY(errorAs<CancelledError>(failureOf(std::move(out))));
    if (deleted)
        return;
    QCoro::Task<QByteArray> later = client.request({.path = u"messages"_qs, .method = u"POST"_qs});
    // Ready without a turn of the event loop: a closed session refuses at once instead of trying
    // the network.
    QVERIFY(later.isReady());
    QVERIFY(errorAs<CancelledError>(failureOf(std::move(later))));
    // A request of an open session, sent after it, arrives after anything the closed one sent.
    m_server->route("GET", u"me"_qs, StubResponse::data({}));
    await(clientFor(*m_server).request({.path = u"me"_qs}));
    // Still the one from before the close.
    QCOMPARE(m_server->requestsTo("POST", u"messages"_qs).size(), 1);
}

// The cap is 1 MiB in each row. A length of 50,000,000 exceeds it on paper, before the bytes come;
// the endless row announces nothing, so there the arriving bytes must be counted, and 16 chunks of
// 65,536 reach the cap.
void TestAPIClient::limitsTheWholeExchangeAndItsSize_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<int>("chunk");
    QTest::addColumn<bool>("timesOut");
    // A byte at a time never trips the silence timer; only the whole limit ends it.
    QTest::newRow("trickling answer") << QByteArray("Content-Length: 100000\r\n") << 1 << true;
    QTest::newRow("announced length over the cap") << QByteArray("Content-Length: 50000000\r\n") << 1024 << false;
    QTest::newRow("endless answer") << QByteArray("Connection: close\r\n") << 65536 << false;
}

void TestAPIClient::limitsTheWholeExchangeAndItsSize()
{
    QFETCH(QByteArray, head);
    QFETCH(int, chunk);
    QFETCH(bool, timesOut);
    // At one byte every 50 ms, about 20 of the 100,000 announced bytes arrive within the 1 s
    // limit.
    EndlessAnswerServer server(head, chunk, timesOut ? 50 : 1);
    QVERIFY(server.listen());
    const APIClient client(ServerAddress::parse(server.url(), true));
    QElapsedTimer clock;
    clock.start();
    // The rows over the cap must reach it well within the exchange's limit, on a loaded machine too.
    const std::chrono::milliseconds timeLimit(timesOut ? 1000 : 15000);
    const std::exception_ptr failure =
        failureOf(client.request({.path = u"me"_qs, .timeLimit = timeLimit, .maxReplyBytes = 1 << 20}), 30'000);
    if (timesOut) {
        const auto error = errorAs<NetworkError>(failure);
        QVERIFY(error);
        QCOMPARE(error->code(), QNetworkReply::TimeoutError);
        // Shows that the whole limit ran and nothing ended the exchange early; the 100 ms of slack
        // allow for timers that fire slightly ahead.
        QVERIFY(clock.elapsed() >= 900);
    } else {
        const auto error = errorAs<ValidationError>(failure);
        QVERIFY(error);
        QCOMPARE(error->message(), u"The server sent more data than this app accepts in one answer."_qs);
        // Abandoned as it arrived: the stand-in could write little more than the cap.
        QTRY_VERIFY(server.closed);
        QVERIFY2(server.written < 16 << 20, qPrintable(QString::number(server.written)));
    }
}

void TestAPIClient::oversizedAnswerHoldsNoMoreThanTheCap_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<qint64>("cap");
    // The stand-in writes as fast as the client reads, for ever: only the cap ends it.
    QTest::newRow("endless, 4 MiB cap") << QByteArray("Connection: close\r\n") << qint64(4 << 20);
    QTest::newRow("endless, default cap") << QByteArray("Connection: close\r\n") << APIRequest::defaultMaxReplyBytes;
    QTest::newRow("announced 200 MB, default cap")
        << QByteArray("Content-Length: 200000000\r\n") << APIRequest::defaultMaxReplyBytes;
}

void TestAPIClient::oversizedAnswerHoldsNoMoreThanTheCap()
{
    QFETCH(QByteArray, head);
    QFETCH(qint64, cap);
    EndlessAnswerServer server(head, 256 << 10, 0);
    QVERIFY(server.listen());
    // The heap's peak while the answer arrives, looked at between the event loop's rounds.
    const qint64 before = heldHeapBytes();
    qint64 peak = before;
    QTimer sampler;
    connect(&sampler, &QTimer::timeout, this, [&peak] { peak = std::max(peak, heldHeapBytes()); });
    // An interval of 0 fires once per round of the event loop, the closest look possible from this
    // thread.
    sampler.start(0);

    const APIClient client(ServerAddress::parse(server.url(), true));
    const std::exception_ptr failure = failureOf(
        client.request({.path = u"me"_qs, .timeLimit = std::chrono::seconds(60), .maxReplyBytes = cap}), 60'000);
    sampler.stop();
    server.stop();
    // Catches growth that came after the sampler's last tick.
    peak = std::max(peak, heldHeapBytes());

    const auto error = errorAs<ValidationError>(failure);
    QVERIFY(error);
    QCOMPARE(error->message(), u"The server sent more data than this app accepts in one answer."_qs);
    const qint64 grown = peak - before;
    qInfo("cap %lld MiB: the stand-in wrote %lld MiB, the heap grew by at most %lld MiB", cap >> 20,
          server.written >> 20, grown >> 20);
    // The client held the answer up to the cap (the measure sees it) and no more: the bytes exist
    // twice for a moment, in the network thread's buffer and in the reply's, and the rest is
    // the stand-in's own buffer and the sanitizer's bookkeeping. Without the cap the heap grows
    // with the answer for as long as it lasts.
    if (head.startsWith("Connection"))
        QVERIFY2(grown > cap / 2, qPrintable(QString::number(grown)));
    // With the 4 MiB cap this allows 24 MiB. The lower bound above is asked only of the endless
    // rows: an announced 200 MB can be turned down before any of the body is held.
    QVERIFY2(grown < 2 * cap + (16 << 20), qPrintable(QString::number(grown)));
}

void TestAPIClient::httpsTrustsOnlyKnownAuthorities()
{
    // Two servers: the network session keeps a connection's TLS settings per host and port.
    StubApiServer stranger(StubApiServer::Transport::Https);
    StubApiServer known(StubApiServer::Transport::Https);
    QVERIFY(stranger.start());
    QVERIFY(known.start());
    known.route("GET", u"me"_qs, StubResponse::data(QJsonObject{}));

    const auto untrusted = errorAs<NetworkError>(failureOf(
        APIClient(ServerAddress::parse(stranger.baseUrl().toString(), false), u"t"_qs).request({.path = u"me"_qs})));
    QVERIFY(untrusted);
    QCOMPARE(untrusted->description(), transportFailureText(QNetworkReply::SslHandshakeFailedError));
    QVERIFY(untrusted->description().startsWith(u"The server’s identity could not be verified"_qs));
    // The handshake failed first, so neither the request nor its token reached the server.
    QVERIFY(stranger.requests().isEmpty());

    const QSslConfiguration original = QSslConfiguration::defaultConfiguration();
    QSslConfiguration trusting = original;
    // Replaces the whole list, so for this one request only the stub's own authority is accepted.
    trusting.setCaCertificates(known.caCertificates());
    // Has to come before the request, which takes up the default configuration when it is made.
    QSslConfiguration::setDefaultConfiguration(trusting);
    const QByteArray reply =
        await(APIClient(ServerAddress::parse(known.baseUrl().toString(), false), u"t"_qs).request({.path = u"me"_qs}));
    // Restored before the checks below: a failing QCOMPARE returns from the function at once and
    // would leave the changed default to later tests.
    QSslConfiguration::setDefaultConfiguration(original);
    QCOMPARE(reply, QByteArray(R"({"data":{}})"));
    QCOMPARE(known.requests().constLast().header("Authorization"), QByteArray("Bearer t"));
}

void TestAPIClient::fetchDecodesTheEnvelope_data()
{
    QTest::addColumn<StubResponse>("reply");
    QTest::addColumn<int>("items"); // -1: the unreadable-reply error
    QTest::newRow("empty list") << StubResponse::data(QJsonArray{}) << 0;
    // Members beside "data" are ignored, so a server may add some without breaking the app.
    QTest::newRow("members beside data") << StubResponse::json(
        200, QJsonObject{{u"data"_qs, QJsonArray{1, 2}}, {u"meta"_qs, 1}})
                                         << 2;
    // An empty body is unreadable, not an empty list; the same goes for an absent or null "data"
    // below. Otherwise a broken reply would pass for "nothing there".
    QTest::newRow("empty body") << StubResponse{} << -1;
    QTest::newRow("no data") << StubResponse::json(200, QJsonObject{}) << -1;
    QTest::newRow("null data") << StubResponse::data(QJsonValue::Null) << -1;
    QTest::newRow("data of another shape") << StubResponse::data(QJsonObject{}) << -1;
}

void TestAPIClient::fetchDecodesTheEnvelope()
{
    QFETCH(StubResponse, reply);
    QFETCH(int, items);
    m_server->route("POST", u"calling/endpoint/renew"_qs, reply);
    // The template argument decides what "data" must be: an array of numbers here, which is why
    // the row with an object fails.
    QCoro::Task<QList<int>> task =
        clientFor(*m_server, u"device"_qs).fetch<QList<int>>(u"calling/endpoint/renew"_qs, u"POST"_qs);
    if (items >= 0) {
        QCOMPARE(await(std::move(task)).size(), items);
    } else {
        const auto error = errorAs<ValidationError>(failureOf(std::move(task)));
        QVERIFY(error);
        // One sentence for all four unreadable replies; the user could do nothing with the
        // difference.
        QCOMPARE(error->message(),
                 u"The server returned data this app could not read. Please update the app or contact support."_qs);
    }
    // Checked in failing rows too: fetch() without a body sends neither content nor a type for it,
    // even with POST.
    const RecordedRequest &sent = m_server->requests().constFirst();
    QVERIFY(!sent.hasHeader("Content-Type"));
    QVERIFY(sent.body.isEmpty());
}

OSTRANE_TEST_MAIN(TestAPIClient)
#include "tst_APIClient.moc"
