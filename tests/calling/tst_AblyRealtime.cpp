/*
 * Runs AblyRealtime sessions against a stub server on the loopback address and compares what the
 * callbacks receive with what the server was told to send. init() builds a fresh server, clock and
 * adapter, open() wires the callbacks to the member lists, and the session tests then drive the
 * server and read those lists. Authorization comes from m_answers, so a test changes the next
 * grant or error by replacing that list before it provokes a renewal. Network steps are awaited
 * with QTRY macros, while timed waits depend on the test advancing m_clock. Two tests differ: one
 * parses host settings without a connection, the other meets a refused certificate.
 */
#include "calling/realtime/AblyRealtime.h"
#include "calling/realtime/AblyRealtimeSession.h"
#include "calling/sync/IncomingSync.h"
#include "foundation/api/APIError.h"
#include "foundation/core/BundleInfo.h"
#include "foundation/core/TransportFailureText.h"
#include "support/EventsSettled.h"
#include "support/QuietPeriod.h"
#include "support/StubRealtimeServer.h"
#include "support/TestRegistry.h"
#include "support/calling/ManualScheduler.h"
#include "support/calling/UntrustedRealtimeFront.h"

#include <QJsonArray>
#include <QTest>

#include <QCoro/QCoroSignal>

using namespace ostrane;
using namespace ostrane::test;

namespace {

// Grants name this channel and the tests publish to it. The two have to agree, or a published
// message would go to a channel the session never attached to.
const QString kChannel = QStringLiteral("private:endpoint-1");

using Report = std::pair<ChannelState, bool>;

/// Holds a grant back until the test releases it.
class Gate : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    void released();
};

// A QCoro::Task starts running as soon as it is called, so the wait on released() is in place
// before this returns and a later emit is not missed. The grant is taken by value because it must
// live in the coroutine frame until then, long after the caller's temporary is gone.
QCoro::Task<RealtimeAuthorization> grantAfter(QPointer<Gate> gate, RealtimeAuthorization grant)
{
    co_await qCoro(gate.data(), &Gate::released);
    co_return grant;
}

// Nothing in the body suspends and a QCoro::Task starts at once, so the task is already finished
// when the caller gets it. failedFirstGrantCreatesNoClient relies on this when it checks the
// reports straight after open().
QCoro::Task<RealtimeAuthorization> answer(std::variant<RealtimeAuthorization, std::exception_ptr> result)
{
    // The rethrow happens inside the coroutine, so the exception is kept in the task and surfaces
    // where the task is awaited, not from the call to the authorizer.
    if (auto *error = std::get_if<std::exception_ptr>(&result))
        std::rethrow_exception(*error);
    co_return std::get<RealtimeAuthorization>(result);
}

// Grants differ in the token alone, so the token is what a test looks for on the wire. init()
// registers token-1 and token-2 with the stub; a test that needs a third has to register it too.
RealtimeAuthorization grant(const QString &token)
{
    return {token, kChannel, QStringLiteral("2026-12-16T05:00:00Z")};
}

} // namespace

/// AblyRealtime against the realtime stand-in: what the owners of a session see.
class TestAblyRealtime : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void hostComesFromTheBundle_data();
    void hostComesFromTheBundle();
    void opensReportsAndAttaches();
    void failedFirstGrantCreatesNoClient();
    void closingWhileTheGrantIsOutstanding();
    void messagesReachTheirHandlers_data();
    void messagesReachTheirHandlers();
    void resumedOnlyAfterTheFirstAttachment();
    void renewalAnswers_data();
    void renewalAnswers();
    void closedSessionCallsNothing();
    void aRefusedCertificateEndsTheIncomingLoop();

private:
    CallingRealtime::Authorize authorizer();
    std::unique_ptr<RealtimeSession> open(bool withCallsChanged = true);

    std::unique_ptr<StubRealtimeServer> m_server;
    std::shared_ptr<ManualScheduler> m_clock;
    std::unique_ptr<AblyRealtime> m_realtime;
    /// What the authorizer answers, in turn; the last one keeps answering.
    QList<std::variant<RealtimeAuthorization, std::exception_ptr>> m_answers;
    // Counts calls to the authorizer whether they end in a grant or an error. The first grant of a
    // session makes it 1, so a renewal is seen as 2.
    int m_authorizations = 0;
    QList<Report> m_reports;
    // Gets one entry for each call to the handler, and an empty string where the message carried
    // no usable call_id.
    QStringList m_callIds;
    QList<QStringList> m_projections;
    // An entry of nullopt means the handler ran but the message held no JSON object, which differs
    // from no entry at all.
    QList<std::optional<QByteArray>> m_calls;
};

// Qt Test runs this before each test function and each data row, so no row inherits a connection,
// a token or a queued answer from the one before.
void TestAblyRealtime::init()
{
    m_server = std::make_unique<StubRealtimeServer>();
    // The server has to be listening before its port is read into the options below.
    QVERIFY(m_server->start());
    m_server->acceptToken(QStringLiteral("token-1"));
    m_server->acceptToken(QStringLiteral("token-2"));
    m_clock = std::make_shared<ManualScheduler>();
    RealtimeClientOptions options;
    options.host = QStringLiteral("127.0.0.1");
    options.port = m_server->port();
    options.tls = false;
    // A constant factor keeps any delay computed from it the same on each run, so fixed steps of
    // m_clock give the same result.
    options.jitter = [] { return 1.0; };
    m_realtime = std::make_unique<AblyRealtime>(options, m_clock);
    // A single entry is never removed by the authorizer, so by default the first grant and any
    // renewal get token-1.
    m_answers = {grant(QStringLiteral("token-1"))};
    m_authorizations = 0;
}

void TestAblyRealtime::cleanup()
{
    // The adapter goes first, while the server it talks to still exists. The lists its callbacks
    // append to are cleared after both are gone, so nothing can add to them before the next test.
    m_realtime.reset();
    m_server.reset();
    m_reports.clear();
    m_callIds.clear();
    m_projections.clear();
    m_calls.clear();
}

// The realtime service answers with a certificate nobody vouches for: the incoming loop says
// the server's identity could not be verified, as the API does, and the service hears no
// second attempt however long the app runs.
void TestAblyRealtime::aRefusedCertificateEndsTheIncomingLoop()
{
    UntrustedRealtimeFront front;
    QVERIFY(front.listen());
    // This test has its own adapter aimed at the front; the one from init() stays idle. It is
    // declared before the loop, which holds a plain pointer to it, and so is destroyed after it.
    AblyRealtime realtime(front.options(), m_clock);

    QList<IncomingAvailability> reports;
    QStringList refusals;
    IncomingSyncDeps deps;
    deps.adapter = &realtime;
    deps.authorize = authorizer();
    deps.onAvailability = [&reports](IncomingAvailability availability) { reports.append(availability); };
    deps.onServiceRefused = [&refusals](const QString &reason) { refusals.append(reason); };
    IncomingSync loop(deps, m_clock);
    loop.start();

    QTRY_COMPARE(refusals, QStringList{transportFailureText(QNetworkReply::SslHandshakeFailedError)});
    // A single handshake shows that the refusal was taken as final at once, and the absence of a
    // reconnecting report below shows that no retry was even announced.
    QCOMPARE(front.handshakes(), 1);
    QCOMPARE(reports.last(), IncomingAvailability::unavailable);
    QVERIFY(!reports.contains(IncomingAvailability::reconnecting));
    QVERIFY(loop.isStopped());
    // Ten minutes of the loop's and the connection's clock, and the event loop to run what
    // they started.
    for (int minute = 0; minute < 10; ++minute) {
        // The clock moves in steps of 60 with a real pause after each. A single jump of 600 would
        // leave no room for a timer that is started by network activity in one step and comes due
        // in a later one.
        m_clock->advance(60);
        test::quietPeriod(50);
    }
    QCOMPARE(front.handshakes(), 1);
    QCOMPARE(refusals.size(), 1);
}

CallingRealtime::Authorize TestAblyRealtime::authorizer()
{
    return [this] {
        ++m_authorizations;
        // Answers are used up until one is left, which then repeats: with A and B queued, three
        // calls give A, B, B. The list must not be empty, because first() needs an element.
        return answer(m_answers.size() > 1 ? m_answers.takeFirst() : m_answers.first());
    };
}

// The callbacks write to members through this, so the returned session should be a local of the
// test: it is then destroyed before cleanup() touches those lists. Passing false leaves the
// calls_changed handler empty, as an owner without interest in it would.
std::unique_ptr<RealtimeSession> TestAblyRealtime::open(bool withCallsChanged)
{
    return m_realtime->open(
        authorizer(), [this](const QString &callId) { m_callIds.append(callId); },
        [this](ChannelState state, bool resumed) {
            m_reports.append({state, resumed});
        },
        [this](const QStringList &projections) { m_projections.append(projections); },
        withCallsChanged
            ? CallingRealtime::CallsChanged([this](const std::optional<QByteArray> &data) { m_calls.append(data); })
            : CallingRealtime::CallsChanged());
}

void TestAblyRealtime::hostComesFromTheBundle_data()
{
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<bool>("tls");
    // Expected wherever the setting is absent or not usable. The fallback replaces host, port and
    // TLS together, so no part of a rejected value survives.
    const QString production = QStringLiteral("main.realtime.ably.net");
    QTest::newRow("missing") << QJsonValue() << production << 443 << true;
    QTest::newRow("empty") << QJsonValue(QString()) << production << 443 << true;
    QTest::newRow("not text") << QJsonValue(7) << production << 443 << true;
    // Surrounding white space is trimmed before the value is judged, so a stray newline in the
    // setting does not cost the configured host.
    QTest::newRow("host") << QJsonValue(QStringLiteral(" realtime.example.com\n"))
                          << QStringLiteral("realtime.example.com") << 443 << true;
    // The scheme decides TLS and the address may carry its own port: ws with 8088 gives plain text
    // on 8088. In the next row wss names no port and gets 443.
    QTest::newRow("stand-in address") << QJsonValue(QStringLiteral("ws://127.0.0.1:8088"))
                                      << QStringLiteral("127.0.0.1") << 8088 << false;
    QTest::newRow("secure address") << QJsonValue(QStringLiteral("wss://rt.example.com"))
                                    << QStringLiteral("rt.example.com") << 443 << true;
    // A bare host must be nothing but a host. One with a path or query is rejected as a whole and
    // not cut down to rt.example.com.
    QTest::newRow("path or query in a host")
        << QJsonValue(QStringLiteral("rt.example.com/x?y=1")) << production << 443 << true;
    QTest::newRow("other scheme") << QJsonValue(QStringLiteral("http://rt.example.com")) << production << 443 << true;
}

void TestAblyRealtime::hostComesFromTheBundle()
{
    QFETCH(QJsonValue, value);
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(bool, tls);
    QJsonObject keys;
    // The row named "missing" holds a null value, which is turned into an absent key here.
    // Inserting it would test a key that is present with null instead.
    if (!value.isUndefined() && !value.isNull())
        keys.insert(QStringLiteral("OstraneRealtimeHost"), value);
    const RealtimeClientOptions options = AblyRealtime::optionsFrom(BundleInfo(keys));
    QCOMPARE(options.host, host);
    QCOMPARE(options.port, port);
    QCOMPARE(options.tls, tls);
}

void TestAblyRealtime::opensReportsAndAttaches()
{
    // Starts at -1 so that an authorizer that was never called can be told from one called before
    // any report, which would give 0. The expected 1 means that connecting was reported first.
    int reportsWhenAuthorized = -1;
    auto session = m_realtime->open(
        [this, &reportsWhenAuthorized] {
            reportsWhenAuthorized = int(m_reports.size());
            return answer(grant(QStringLiteral("token-1")));
        },
        [](const QString &) {},
        [this](ChannelState state, bool resumed) {
            m_reports.append({state, resumed});
        },
        [](const QStringList &) {});
    QCOMPARE(m_reports.value(0), Report(ChannelState::connecting, false)); // before open() returned
    QCOMPARE(reportsWhenAuthorized, 1);
    QTRY_COMPARE(m_reports.last(), Report(ChannelState::attached, false));
    // value(0) yields an empty query if no request arrived, so the comparisons below fail with a
    // readable message instead of reading past the end.
    const QUrlQuery query = m_server->connectionRequests().value(0);
    QCOMPARE(query.queryItemValue(QStringLiteral("access_token")), QStringLiteral("token-1"));
    QCOMPARE(query.queryItemValue(QStringLiteral("echo")), QStringLiteral("false"));
    // Action 10 is ATTACH in the Ably protocol. The channel in it has to be the one from the
    // grant, as open() is given no channel name.
    QCOMPARE(m_server->receivedFrames(10).value(0).value(u"channel").toString(), kChannel);
}

void TestAblyRealtime::failedFirstGrantCreatesNoClient()
{
    // The same 503 is retried when it meets a renewal, as renewalAnswers shows. Before the first
    // grant there is no connection to keep, and the session fails outright.
    m_answers = {std::make_exception_ptr(APIError(503))};
    auto session = open();
    QCOMPARE(m_reports, (QList{Report(ChannelState::connecting, false), Report(ChannelState::failed, false)}));
    // Lets pending events run first, so that a connection attempt already under way would have
    // reached the server before the check for none.
    eventsSettled();
    QVERIFY(m_server->connectionRequests().isEmpty());
    QCOMPARE(m_authorizations, 1);
}

void TestAblyRealtime::closingWhileTheGrantIsOutstanding()
{
    // Declared before the session so that it outlives it; the authorizer lambda holds a reference
    // to it.
    Gate gate;
    bool handlerCalled = false;
    auto session = m_realtime->open([&gate] { return grantAfter(&gate, grant(QStringLiteral("token-1"))); },
                                    [&](const QString &) { handlerCalled = true; },
                                    [this](ChannelState state, bool resumed) {
                                        m_reports.append({state, resumed});
                                    },
                                    [&](const QStringList &) { handlerCalled = true; });
    // The order matters: the session is closed while grantAfter() still waits, and the grant then
    // arrives for a session nobody wants. It must not open a connection, and close() itself adds
    // no report, which leaves connecting as the sole entry.
    session->close();
    Q_EMIT gate.released();
    eventsSettled();
    QCOMPARE(m_reports, QList{Report(ChannelState::connecting, false)});
    QVERIFY(m_server->connectionRequests().isEmpty());
    QVERIFY(!handlerCalled);
}

// Each row fills the expectation for its own message name and leaves the other two empty. A text
// payload is parsed as JSON with or without the json encoding, and a JSON object is taken as it
// is.
void TestAblyRealtime::messagesReachTheirHandlers_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QJsonValue>("data");
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QString>("callId");
    QTest::addColumn<QStringList>("projections");
    QTest::addColumn<QByteArray>("calls");

    const QStringList none;
    QTest::newRow("call_changed, JSON text")
        << QStringLiteral("call_changed") << QJsonValue(QStringLiteral(R"({"call_id":"c1"})")) << QStringLiteral("json")
        << QStringLiteral("c1") << none << QByteArray();
    QTest::newRow("call_changed, object text without encoding")
        << QStringLiteral("call_changed") << QJsonValue(QStringLiteral(R"({"call_id":"c2"})")) << QString()
        << QStringLiteral("c2") << none << QByteArray();
    QTest::newRow("call_changed, object")
        << QStringLiteral("call_changed") << QJsonValue(QJsonObject{{QStringLiteral("call_id"), QStringLiteral("c3")}})
        << QString() << QStringLiteral("c3") << none << QByteArray();
    // A message without a usable id still reaches the handler, with an empty string. The owner
    // learns that some call changed even if it cannot tell which.
    QTest::newRow("call_changed without call_id")
        << QStringLiteral("call_changed") << QJsonValue(QStringLiteral(R"({"other":1})")) << QStringLiteral("json")
        << QString() << none << QByteArray();
    QTest::newRow("call_changed, call_id not text")
        << QStringLiteral("call_changed") << QJsonValue(QJsonObject{{QStringLiteral("call_id"), 7}}) << QString()
        << QString() << none << QByteArray();
    QTest::newRow("call_changed, plain text") << QStringLiteral("call_changed") << QJsonValue(QStringLiteral("c1"))
                                              << QString() << QString() << none << QByteArray();
    const QJsonObject projections{
        {QStringLiteral("projections"), QJsonArray{QStringLiteral("team"), QStringLiteral("queues")}}};
    QTest::newRow("tenant_changed") << QStringLiteral("tenant_changed") << QJsonValue(projections) << QString()
                                    << QString() << QStringList{QStringLiteral("team"), QStringLiteral("queues")}
                                    << QByteArray();
    // One element that is not text spoils the whole list: "team" and 1 give an empty list, not a
    // list with "team" alone.
    QTest::newRow("tenant_changed, not all text")
        << QStringLiteral("tenant_changed")
        << QJsonValue(QJsonObject{{QStringLiteral("projections"), QJsonArray{QStringLiteral("team"), 1}}}) << QString()
        << QString() << none << QByteArray();
    QTest::newRow("tenant_changed, not a list")
        << QStringLiteral("tenant_changed")
        << QJsonValue(QJsonObject{{QStringLiteral("projections"), QStringLiteral("team")}}) << QString() << QString()
        << none << QByteArray();
    // The payload is parsed and written again in compact form, so the spaces inside the brackets
    // are gone from the expected bytes. The handler does not get the text as it was sent.
    QTest::newRow("calls_changed") << QStringLiteral("calls_changed")
                                   << QJsonValue(QStringLiteral(R"({"calls": [ {"id":"c1"} ]})"))
                                   << QStringLiteral("json") << QString() << none
                                   << QByteArray(R"({"calls":[{"id":"c1"}]})");
    // "absent" is a marker of this test for nullopt, which a QByteArray column cannot hold.
    // messagesReachTheirHandlers() looks for it by that exact spelling.
    QTest::newRow("calls_changed, not an object")
        << QStringLiteral("calls_changed") << QJsonValue(QStringLiteral("[1]")) << QStringLiteral("json") << QString()
        << none << QByteArray("absent");
}

void TestAblyRealtime::messagesReachTheirHandlers()
{
    QFETCH(QString, name);
    QFETCH(QJsonValue, data);
    QFETCH(QString, encoding);
    QFETCH(QString, callId);
    QFETCH(QStringList, projections);
    QFETCH(QByteArray, calls);
    auto session = open();
    // The session has to be attached before the server publishes, since the message goes out to
    // the channel at that moment.
    QTRY_COMPARE(m_reports.last(), Report(ChannelState::attached, false));
    m_server->publish(kChannel, name, data, encoding);
    // Adding up all three lists waits for whichever handler runs first, so a message sent to the
    // wrong one ends the wait and fails on the comparison below.
    QTRY_COMPARE(m_callIds.size() + m_projections.size() + m_calls.size(), 1);
    if (name == u"call_changed")
        QCOMPARE(m_callIds.value(0), callId);
    else if (name == u"tenant_changed")
        QCOMPARE(m_projections.value(0), projections);
    else if (calls == "absent")
        QVERIFY(!m_calls.value(0).has_value());
    else
        QCOMPARE(m_calls.value(0).value_or(QByteArray()), calls);
}

void TestAblyRealtime::resumedOnlyAfterTheFirstAttachment()
{
    // The service claims continuity on the very first attachment: reported as not resumed.
    m_server->setAttachAnswered(false);
    auto session = open(false);
    // Waits for the session's ATTACH, so that the hand-written answer that follows replies to a
    // request already made. The flags 262148 are 262144 plus 4, and 4 is the bit that claims a
    // resumed attachment.
    QTRY_COMPARE(m_server->receivedFrames(10).size(), 1);
    m_server->sendRaw(
        QStringLiteral(R"({"action":11,"channel":"%1","channelSerial":"s:0","flags":262148})").arg(kChannel).toUtf8());
    QTRY_COMPARE(m_reports.last(), Report(ChannelState::attached, false));

    // Later attachments report the service's flag: not resumed when the service did not know
    // the attachment (it never answered the first ATTACH itself)…
    m_server->setAttachAnswered(true);
    m_clock->advance(1);
    m_reports.clear();
    // Reports were cleared just before, so the comparison covers exactly this reconnection. The
    // clock stands still after the drop: the test expects the first attempt without any advance.
    m_server->dropTransports();
    QTRY_COMPARE(m_reports,
                 (QList{Report(ChannelState::reconnecting, false), Report(ChannelState::connecting, false),
                        Report(ChannelState::attached, false)}));
    // …and resumed when a dropped transport resumes without loss.
    m_reports.clear();
    m_clock->advance(1);
    m_server->dropTransports();
    QTRY_COMPARE(m_reports.size(), 3);
    QCOMPARE(m_reports.last(), Report(ChannelState::attached, true));
    // A calls_changed message without a handler goes nowhere.
    m_server->publish(kChannel, QStringLiteral("calls_changed"), QJsonObject());
    // Sent second on purpose. Once this message has arrived, the calls_changed before it has been
    // dealt with, so an empty m_calls is a result and not just an early look.
    m_server->publish(kChannel, QStringLiteral("call_changed"), QJsonObject());
    QTRY_COMPARE(m_callIds.size(), 1);
    QVERIFY(m_calls.isEmpty());
}

// A status of 0 stands for a request that got no HTTP answer and selects a NetworkError in the
// test. Refusals of the 4xx kind end the session, while server and network errors leave it
// reconnecting.
void TestAblyRealtime::renewalAnswers_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<ChannelState>("reported");
    QTest::addColumn<int>("code");
    QTest::newRow("client error: refused, failed") << 401 << ChannelState::failed << 40140;
    QTest::newRow("forbidden: failed") << 403 << ChannelState::failed << 40140;
    QTest::newRow("server error: retried") << 503 << ChannelState::reconnecting << 50000;
    QTest::newRow("network error: retried") << 0 << ChannelState::reconnecting << 40170;
}

void TestAblyRealtime::renewalAnswers()
{
    QFETCH(int, status);
    QFETCH(ChannelState, reported);
    QFETCH(int, code);
    const std::exception_ptr error = status
        ? std::make_exception_ptr(APIError(status))
        : std::make_exception_ptr(NetworkError(QNetworkReply::HostNotFoundError, QStringLiteral("Host not found")));
    const RealtimeErrorInfo mapped = AblyRealtimeSession::renewalError(error);
    QCOMPARE(mapped.code, code);
    // The mapped status is 403 for the client errors and for nothing else: 401 and 403 both become
    // 403, while 503 and the network error's 0 must not.
    QCOMPARE(mapped.statusCode == 403, status > 0 && status < 500);

    auto session = open();
    QTRY_COMPARE(m_reports.last(), Report(ChannelState::attached, false));
    m_clock->advance(1);
    // Set before the token expires, because the renewal asks the authorizer as soon as the server
    // refuses the old token.
    m_answers = {error};
    m_server->expireToken(QStringLiteral("token-1"));
    QTRY_COMPARE(m_authorizations, 2);
    QTRY_COMPARE(m_reports.last(), Report(reported, false));
    if (reported == ChannelState::reconnecting) {
        // Retried later with a new grant, and the connection resumes.
        m_answers = {grant(QStringLiteral("token-2"))};
        // The new grant is queued before the clock moves, or the retry that comes due would be
        // answered with the same error again.
        m_clock->advance(15);
        QTRY_COMPARE(m_reports.last(), Report(ChannelState::attached, true));
        QCOMPARE(m_server->connectionRequests().last().queryItemValue(QStringLiteral("access_token")),
                 QStringLiteral("token-2"));
    }
}

void TestAblyRealtime::closedSessionCallsNothing()
{
    auto session = open();
    QTRY_COMPARE(m_reports.last(), Report(ChannelState::attached, false));
    // The service asks for a new token in band: the session renews through its authorizer.
    m_answers = {grant(QStringLiteral("token-2"))};
    m_server->requestReauthentication();
    // Action 17 is AUTH in the Ably protocol: the new token travels over the open connection and
    // no new one is made for it.
    QTRY_COMPARE(m_server->receivedFrames(17).size(), 1);
    QCOMPARE(m_authorizations, 2);
    // Taken after the renewal and before close(), so any later report shows up as a difference.
    const qsizetype reports = m_reports.size();

    // Closing twice is allowed, and the second call sends nothing: the server sees one CLOSE frame
    // for both.
    session->close();
    session->close();
    QTRY_COMPARE(m_server->receivedFrames(7).size(), 1); // CLOSE
    m_server->publish(kChannel, QStringLiteral("call_changed"), QStringLiteral("{}"), QStringLiteral("json"));
    m_server->sendFatalError(StubRealtimeServer::error(40000, 400, QStringLiteral("late")));
    // Both late frames are sent before this wait. When the last transport is gone nothing more can
    // arrive, so the counts checked next are final.
    QTRY_COMPARE(m_server->liveTransports(), 0);
    QCOMPARE(m_reports.size(), reports);
    QVERIFY(m_callIds.isEmpty());
}

OSTRANE_TEST_MAIN(TestAblyRealtime)
#include "tst_AblyRealtime.moc"
