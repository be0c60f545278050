/*
 * Sends real network requests to a StubApiServer and checks both sides: the answer the client gets
 * and the request the server recorded. Each test creates and starts its own server, scripts the
 * routes it needs and builds its URLs from baseUrl once the server runs. The coroutines post and
 * errorOf send one request each, and await runs them to their end, so requests go out one after
 * another. That order matters, because the answers scripted for a route are used up in turn.
 */
#include "support/StubApiServer.h"

#include "support/Await.h"
#include "support/TestRegistry.h"
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslConfiguration>

#include <QTest>

#include <QCoro/QCoroNetworkReply>
#include <QCoro/QCoroTask>

using namespace ostrane::test;

class TestStubApiServer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void scriptedAnswersAndRecordedRequests_data();
    void scriptedAnswersAndRecordedRequests();
    void unknownRouteIs404();
    void droppedAnswerClosesTheConnection();
    void replacedRouteAnswersAlone();

private:
    // The request and body are taken by value, so the coroutine keeps its own copies while it is
    // suspended; nam is a reference and must outlive the task. The unique_ptr takes over the
    // finished reply and deletes it after the status and body are read. Without an HTTP answer the
    // status attribute is unset and reads as 0.
    static QCoro::Task<std::pair<int, QByteArray>> post(QNetworkAccessManager &nam, QNetworkRequest request,
                                                        QByteArray body)
    {
        std::unique_ptr<QNetworkReply> reply(co_await nam.post(request, body));
        co_return std::pair{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()};
    }
    // Serves the case where the connection closes without an HTTP status, so that the network
    // error is what tells the outcome.
    static QCoro::Task<QNetworkReply::NetworkError> errorOf(QNetworkAccessManager &nam, QNetworkRequest request)
    {
        std::unique_ptr<QNetworkReply> reply(co_await nam.post(request, QByteArray()));
        co_return reply->error();
    }
};

void TestStubApiServer::scriptedAnswersAndRecordedRequests_data()
{
    QTest::addColumn<bool>("https");
    QTest::newRow("http") << false;
    QTest::newRow("https") << true;
}

void TestStubApiServer::scriptedAnswersAndRecordedRequests()
{
    QFETCH(bool, https);
    StubApiServer server(https ? StubApiServer::Transport::Https : StubApiServer::Transport::Http);
    QVERIFY(server.start());
    server.route("POST", QStringLiteral("auth/login"), StubResponse::json(500, QJsonObject{}));
    server.route("POST", QStringLiteral("auth/login"),
                 StubResponse::data(QJsonObject{{QStringLiteral("ok"), true}}).withHeader("X-Service-Status", "ok"));

    QNetworkAccessManager nam;
    // The escaped slash in 1%2F2 shows that the server records the query undecoded: a recorded
    // x=1/2 would fail the check below.
    QNetworkRequest request(QUrl(server.baseUrl().toString() + QStringLiteral("/auth/login?x=1%2F2")));
    request.setRawHeader("Authorization", "Bearer t");
    if (https) {
        // defaultConfiguration returns a copy, so the server's certificates replace the CA list
        // for this request alone.
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        config.setCaCertificates(server.caCertificates());
        request.setSslConfiguration(config);
    }

    // Answers are used in order; the last one keeps answering.
    const QList<int> expected{500, 200, 200};
    // Three requests meet two queued answers: the first takes 500, the second 200, and the third
    // finds nothing newer and gets 200 again.
    for (int status : expected) {
        const auto [code, body] = ostrane::test::await(post(nam, request, "{\"a\":1}"));
        QCOMPARE(code, status);
        if (status == 200)
            QCOMPARE(body, QByteArray("{\"data\":{\"ok\":true}}"));
    }

    QCOMPARE(server.requests().size(), 3);
    const RecordedRequest &first = server.requests().constFirst();
    QCOMPARE(first.method, QByteArray("POST"));
    QCOMPARE(first.path, QStringLiteral("auth/login"));
    QCOMPARE(first.query, QStringLiteral("x=1%2F2"));
    // Looked up in lower case although it was sent as "Authorization", so the lookup must ignore
    // case.
    QCOMPARE(first.header("authorization"), QByteArray("Bearer t"));
    QCOMPARE(first.body, QByteArray("{\"a\":1}"));
    QVERIFY(!first.hasHeader("X-Absent"));
}

void TestStubApiServer::unknownRouteIs404()
{
    StubApiServer server;
    QVERIFY(server.start());
    QNetworkAccessManager nam;
    const auto [code, body] = ostrane::test::await(
        post(nam, QNetworkRequest(QUrl(server.baseUrl().toString() + QStringLiteral("/nowhere"))), {}));
    QCOMPARE(code, 404);
    QVERIFY(body.contains("not_found"));
    // A request that matches no route is still recorded.
    QCOMPARE(server.requestsTo("POST", QStringLiteral("nowhere")).size(), 1);
}

void TestStubApiServer::droppedAnswerClosesTheConnection()
{
    StubApiServer server;
    QVERIFY(server.start());
    server.route("POST", QStringLiteral("calls"), StubResponse::dropped());
    server.route("POST", QStringLiteral("calls"), StubResponse::data(QJsonObject{}));
    QNetworkAccessManager nam;
    const QNetworkRequest request(QUrl(server.baseUrl().toString() + QStringLiteral("/calls")));
    QCOMPARE(ostrane::test::await(errorOf(nam, request)), QNetworkReply::RemoteHostClosedError);
    QCOMPARE(ostrane::test::await(errorOf(nam, request)), QNetworkReply::NoError); // the next one is answered
    // Two recorded requests for two calls also show that the network manager did not resend the
    // dropped one itself. A resend would have taken the second answer, and the first call would
    // have ended with NoError.
    QCOMPARE(server.requestsTo("POST", QStringLiteral("calls")).size(), 2);
}

void TestStubApiServer::replacedRouteAnswersAlone()
{
    StubApiServer server;
    QVERIFY(server.start());
    // Two queued answers, neither used yet: the replacement takes the place of both.
    server.route("POST", QStringLiteral("calls"), StubResponse::json(500, QJsonObject{}));
    server.route("POST", QStringLiteral("calls"), StubResponse::json(502, QJsonObject{}));
    server.replaceRoute("POST", QStringLiteral("calls"), StubResponse::data(QJsonObject{}));
    QNetworkAccessManager nam;
    const QNetworkRequest request(QUrl(server.baseUrl().toString() + QStringLiteral("/calls")));
    // Asked twice, since a 500 or 502 still waiting behind the replacement would show up in the
    // second answer.
    QCOMPARE(ostrane::test::await(post(nam, request, {})).first, 200);
    QCOMPARE(ostrane::test::await(post(nam, request, {})).first, 200);
    // Answers given after it queue behind it as before.
    server.route("POST", QStringLiteral("calls"), StubResponse::json(503, QJsonObject{}));
    server.route("POST", QStringLiteral("calls"), StubResponse::json(504, QJsonObject{}));
    // The replacement has already answered, so it gives way as soon as newer answers are queued:
    // 503 comes next, not another 200.
    QCOMPARE(ostrane::test::await(post(nam, request, {})).first, 503);
    QCOMPARE(ostrane::test::await(post(nam, request, {})).first, 504);
    QCOMPARE(server.requestsTo("POST", QStringLiteral("calls")).size(), 4);
}

OSTRANE_TEST_MAIN(TestStubApiServer)
#include "tst_StubApiServer.moc"
