/*
 * Runs the realtime client through connecting, attaching, receiving, token renewal, resuming and
 * failing, against a stub server whose behaviour each test steers. init() builds a fresh server,
 * connection and subscribed channel and records their state changes and messages in lists. A test
 * usually starts with connectAndAttach(), disturbs the server and then reads those lists, in which
 * the first two connection changes are connecting and connected. Two kinds of time are at work:
 * QTRY macros wait in real time for the sockets, while the client's own timers move only when
 * m_clock is advanced.
 */
#include "calling/realtime/RealtimeChannel.h"
#include "calling/realtime/RealtimeConnection.h"
#include "support/StubRealtimeServer.h"
#include "support/TestRegistry.h"
#include "support/calling/ManualScheduler.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QTest>
#include <QWebSocket>

using namespace ostrane;
using namespace ostrane::test;

using ConnectionState = RealtimeConnection::State;
using ChannelStateValue = RealtimeChannel::State;

namespace {

const QString kEndpointChannel = QStringLiteral("private:endpoint-1");

/// The owner's token callback, scripted: each request takes the next answer; with none left,
/// the request waits until the test answers it through `pending`.
struct TokenScript {
    QList<RealtimeTokenResult> answers;
    int requests = 0;
    RealtimeConnection::TokenCompletion pending;

    // The callback keeps a pointer to this object, which must therefore stay in place while a
    // connection uses it. Assigning a new value to the script, as init() does, is fine.
    RealtimeConnection::TokenCallback callback()
    {
        return [this](RealtimeConnection::TokenCompletion completion) {
            // Counted before any answer, so a test can wait for a request that is deliberately
            // left open.
            ++requests;
            if (answers.isEmpty())
                pending = std::move(completion);
            else
                completion(answers.takeFirst());
        };
    }
};

} // namespace

/// Our realtime client against the stand-in over real loopback web sockets; every wait of the
/// client runs on a manual clock.
class TestRealtimeConnection : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void retryDelayGrowsToTwiceTheInitialWait_data();
    void retryDelayGrowsToTwiceTheInitialWait();
    void connectsWithItsParametersAndAttaches();
    void deliversNamedMessagesOnly();
    void unreadableInputIsSkipped();
    void expiredTokenIsRenewedAndTheConnectionResumes();
    void renewalAskedInBandKeepsTheConnection();
    void renewalRefused_data();
    void renewalRefused();
    void droppedTransportResumesWithoutLoss();
    void refusedResumeStartsANewConnection();
    void idleConnectionIsDroppedAndResumed();
    void lostServiceLeadsToSuspended();
    void serverErrors();
    void closeIsOrderly();
    void benchmarkMessageDelivery();

private:
    /// Connects with token-1 and attaches kEndpointChannel; false when that did not happen.
    bool connectAndAttach();
    QList<ConnectionState> connectionStates() const;
    QList<ChannelStateValue> channelStates() const;

    // Members are destroyed from the bottom up, so the connection goes before the tokens, clock
    // and server it was built to work with.
    std::unique_ptr<StubRealtimeServer> m_server;
    ManualScheduler m_clock;
    TokenScript m_tokens;
    std::unique_ptr<RealtimeConnection> m_connection;
    // Not deleted here: init() fetches it anew from each connection.
    RealtimeChannel *m_channel = nullptr;
    QList<RealtimeConnection::StateChange> m_connectionChanges;
    QList<RealtimeChannel::StateChange> m_channelChanges;
    QList<RealtimeMessage> m_messages;
};

// Qt Test calls this before each test and each data row, and cleanup() after it, so counts and
// recorded changes start from nothing every time.
void TestRealtimeConnection::init()
{
    m_server = std::make_unique<StubRealtimeServer>();
    QVERIFY(m_server->start());
    m_server->acceptToken(QStringLiteral("token-1"));
    m_server->acceptToken(QStringLiteral("token-2"));
    // Clears leftover answers and a pending completion and sets the request count back to 0, so
    // tests can count from the connection's first token.
    m_tokens = {};
    RealtimeClientOptions options;
    options.host = QStringLiteral("127.0.0.1");
    options.port = m_server->port();
    options.tls = false;
    options.echoMessages = false;
    // A fixed factor of 1 takes the chance out of retry waits, so tests can check them to a tenth
    // of a second.
    options.jitter = [] { return 1.0; };
    m_connection = std::make_unique<RealtimeConnection>(options, m_tokens.callback(), m_clock);
    // Connected before anything is opened, so that the list begins with the very first change.
    connect(m_connection.get(), &RealtimeConnection::stateChanged, this,
            [this](const RealtimeConnection::StateChange &change) { m_connectionChanges.append(change); });
    m_channel = m_connection->channel(kEndpointChannel);
    connect(m_channel, &RealtimeChannel::stateChanged, this,
            [this](const RealtimeChannel::StateChange &change) { m_channelChanges.append(change); });
    // Both handlers append to one list, which therefore shows the order of arrival across the two
    // names. No handler exists for other names.
    m_channel->subscribe(QStringLiteral("call_changed"), [this](const RealtimeMessage &m) { m_messages.append(m); });
    m_channel->subscribe(QStringLiteral("tenant_changed"), [this](const RealtimeMessage &m) { m_messages.append(m); });
}

void TestRealtimeConnection::cleanup()
{
    // The connection goes first, while its server still exists. The lists are cleared last, so
    // that a change reported during the teardown cannot reach the next test.
    m_connection.reset();
    m_server.reset();
    m_connectionChanges.clear();
    m_channelChanges.clear();
    m_messages.clear();
}

// Each caller must check the result, because a QVERIFY in here could only return from this helper
// and not from the test.
bool TestRealtimeConnection::connectAndAttach()
{
    m_tokens.answers = {RealtimeTokenResult::success(QStringLiteral("token-1"))};
    m_connection->open();
    // Asked for while the connection is still being made. The channel has to hold the request
    // until the connection is up.
    m_channel->attach();
    if (!QTest::qWaitFor([this] { return m_channel->state() == ChannelStateValue::attached; }, 10000))
        return false;
    m_clock.advance(1); // a second passes: a lost transport may be replaced at once
    return true;
}

QList<ConnectionState> TestRealtimeConnection::connectionStates() const
{
    QList<ConnectionState> states;
    for (const auto &change : m_connectionChanges)
        states.append(change.current);
    return states;
}

QList<ChannelStateValue> TestRealtimeConnection::channelStates() const
{
    QList<ChannelStateValue> states;
    for (const auto &change : m_channelChanges)
        states.append(change.current);
    return states;
}

void TestRealtimeConnection::retryDelayGrowsToTwiceTheInitialWait_data()
{
    QTest::addColumn<int>("attempt");
    QTest::addColumn<double>("jitter");
    QTest::addColumn<int>("delay");
    // The expected waits follow 15000 × (attempt + 2) / 3, capped at twice the start: attempt 2
    // gives 20000, attempt 3 gives 25000, and from attempt 4 on it stays at 30000.
    QTest::newRow("first") << 1 << 1.0 << 15000;
    QTest::newRow("second") << 2 << 1.0 << 20000;
    QTest::newRow("third") << 3 << 1.0 << 25000;
    QTest::newRow("fourth, capped") << 4 << 1.0 << 30000;
    QTest::newRow("tenth, capped") << 10 << 1.0 << 30000;
    // A factor of 0.8 turns 15000 into 12000. The next row's 0.1 lies below the allowed range and
    // is raised to 0.8, hence the same result.
    QTest::newRow("lowest jitter") << 1 << 0.8 << 12000;
    QTest::newRow("jitter out of range is clamped") << 1 << 0.1 << 12000;
}

void TestRealtimeConnection::retryDelayGrowsToTwiceTheInitialWait()
{
    QFETCH(int, attempt);
    QFETCH(double, jitter);
    QFETCH(int, delay);
    RealtimeClientOptions options;
    options.jitter = [jitter] { return jitter; };
    QCOMPARE(options.retryDelay(15000, attempt), delay);
    // With no jitter function set, retryDelay() draws its own factor, so only a range can be
    // checked.
    options.jitter = {};
    const int random = options.retryDelay(15000, attempt);
    // `delay` already contains the row's jitter, and dividing by it gives back the full wait. For
    // 12000 at 0.8 the range is 9599 to 15001, where the 1 on either side allows for rounding.
    QVERIFY(random >= delay * 0.8 - 1 && random <= delay / jitter + 1);
}

void TestRealtimeConnection::connectsWithItsParametersAndAttaches()
{
    QVERIFY(connectAndAttach());
    // The complete lists are compared, so an extra or repeated state change fails the test as
    // well.
    QCOMPARE(connectionStates(), (QList{ConnectionState::connecting, ConnectionState::connected}));
    QCOMPARE(channelStates(), (QList{ChannelStateValue::attaching, ChannelStateValue::attached}));
    // A first attach has nothing to continue from, so it must not claim to be resumed.
    QCOMPARE(m_channelChanges.last().resumed, false);
    QCOMPARE(m_tokens.requests, 1);
    QCOMPARE(m_connection->id(), m_server->connectionIds().value(0));

    const QUrlQuery query = m_server->connectionRequests().value(0);
    QCOMPARE(query.queryItemValue(QStringLiteral("access_token")), QStringLiteral("token-1"));
    QCOMPARE(query.queryItemValue(QStringLiteral("format")), QStringLiteral("json"));
    QCOMPARE(query.queryItemValue(QStringLiteral("heartbeats")), QStringLiteral("true"));
    QCOMPARE(query.queryItemValue(QStringLiteral("echo")), QStringLiteral("false"));
    // A new connection has no key yet. The parameter appears only when a lost connection is taken
    // up again, as the later tests check.
    QVERIFY(!query.hasQueryItem(QStringLiteral("resume")));
    // The argument is the frame's action number, and 10 is ATTACH.
    const QJsonObject attach = m_server->receivedFrames(10).value(0);
    QCOMPARE(attach.value(u"channel").toString(), kEndpointChannel);
}

void TestRealtimeConnection::deliversNamedMessagesOnly()
{
    QVERIFY(connectAndAttach());
    m_server->publish(kEndpointChannel, QStringLiteral("call_changed"), QStringLiteral(R"({"call_id":"c1"})"),
                      QStringLiteral("json"));
    // Sent between subscribed messages, so if it were delivered it would shift the entries checked
    // below.
    m_server->publish(kEndpointChannel, QStringLiteral("other"), QStringLiteral("not subscribed"));
    m_server->publish(kEndpointChannel, QStringLiteral("tenant_changed"),
                      QJsonObject{{QStringLiteral("projections"), QJsonArray{QStringLiteral("team")}}});
    // Encodings are undone from right to left: first base64, then utf8, then json, which leaves an
    // object.
    m_server->publish(kEndpointChannel, QStringLiteral("call_changed"),
                      QString::fromLatin1(QByteArray(R"({"call_id":"c2"})").toBase64()),
                      QStringLiteral("json/utf8/base64"));
    m_server->publish(kEndpointChannel, QStringLiteral("call_changed"), QStringLiteral("AAEC"),
                      QStringLiteral("cipher+aes-128-cbc/base64"));
    // Five messages were published and four have a subscribed name. The last one sent is among the
    // four, so by then the unwanted one has had its turn.
    QTRY_COMPARE(m_messages.size(), 4);
    QCOMPARE(m_messages.at(0).dataObject()->value(u"call_id").toString(), QStringLiteral("c1"));
    // Once every layer has been undone, nothing of the encoding remains.
    QCOMPARE(m_messages.at(0).encoding, QString());
    QCOMPARE(m_messages.at(1).name, QStringLiteral("tenant_changed"));
    QCOMPARE(m_messages.at(1).data.toObject().value(u"projections").toArray().size(), 1);
    QCOMPARE(m_messages.at(2).dataObject()->value(u"call_id").toString(), QStringLiteral("c2"));
    // An encoding the client cannot undo stays, with the data as far as it was decoded.
    QCOMPARE(m_messages.at(3).encoding, QStringLiteral("cipher+aes-128-cbc"));
    // The length is given because the data starts with a zero byte, at which a plain C string
    // would end.
    QCOMPARE(m_messages.at(3).binary, QByteArray("\x00\x01\x02", 3));
    QVERIFY(!m_messages.at(3).dataObject());
    QVERIFY(!m_messages.at(0).id.isEmpty());
    QVERIFY(m_messages.at(0).timestamp > 0);
}

void TestRealtimeConnection::unreadableInputIsSkipped()
{
    QVERIFY(connectAndAttach());
    // Three kinds of unusable frame: not JSON at all, an action of the wrong type, and an action
    // number the client does not know. None of them may cost the connection.
    m_server->sendRaw("not json");
    m_server->sendRaw(R"({"action":"fifteen"})");
    m_server->sendRaw(R"({"action":99,"future":true})");
    // One bad message costs only itself; the rest of its frame still arrives.
    m_server->publishMessages(kEndpointChannel,
                              {QJsonObject{{QStringLiteral("name"), 7}},
                               QJsonObject{{QStringLiteral("name"), QStringLiteral("call_changed")},
                                           {QStringLiteral("data"), QStringLiteral("%%%")},
                                           {QStringLiteral("encoding"), QStringLiteral("base64")}},
                               QJsonObject{{QStringLiteral("name"), QStringLiteral("call_changed")},
                                           {QStringLiteral("data"), QStringLiteral("{")},
                                           {QStringLiteral("encoding"), QStringLiteral("json")}},
                               QJsonObject{{QStringLiteral("name"), QStringLiteral("call_changed")},
                                           {QStringLiteral("data"), QStringLiteral("fine")}}});
    // The good message is the last of the four, so its arrival shows that the others were handled.
    // A size of 1 then means that they were dropped.
    QTRY_COMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages.at(0).data.toString(), QStringLiteral("fine"));
    // Plain text is delivered as data but cannot be read as an object, so this stays empty without
    // the message being rejected.
    QVERIFY(!m_messages.at(0).dataObject());
    QCOMPARE(m_connection->state(), ConnectionState::connected);
    QCOMPARE(m_channel->state(), ChannelStateValue::attached);
}

void TestRealtimeConnection::expiredTokenIsRenewedAndTheConnectionResumes()
{
    QVERIFY(connectAndAttach());
    const QString id = m_connection->id();
    // Drops the changes of the first attach, so that the list below holds only what the renewal
    // causes.
    m_channelChanges.clear();
    // Set before the token expires, because the client may ask for a new one as soon as it learns
    // of it.
    m_tokens.answers = {RealtimeTokenResult::success(QStringLiteral("token-2"))};
    m_server->expireToken(QStringLiteral("token-1"));
    QTRY_COMPARE(channelStates(), (QList{ChannelStateValue::attaching, ChannelStateValue::attached}));
    QCOMPARE(m_channelChanges.last().resumed, true);
    QCOMPARE(m_tokens.requests, 2);
    QCOMPARE(connectionStates(),
             (QList{ConnectionState::connecting, ConnectionState::connected, ConnectionState::disconnected,
                    ConnectionState::connecting, ConnectionState::connected}));
    // Index 2 is the first change after connecting and connected, so it is the loss caused by the
    // expired token.
    QCOMPARE(m_connectionChanges.at(2).reason->code, 40142);
    const QUrlQuery query = m_server->connectionRequests().value(1);
    QCOMPARE(query.queryItemValue(QStringLiteral("access_token")), QStringLiteral("token-2"));
    QVERIFY(!query.queryItemValue(QStringLiteral("resume")).isEmpty());
    // A new token and a new socket, yet the same id: the connection was continued, not replaced.
    QCOMPARE(m_connection->id(), id);
}

void TestRealtimeConnection::renewalAskedInBandKeepsTheConnection()
{
    QVERIFY(connectAndAttach());
    m_tokens.answers = {RealtimeTokenResult::success(QStringLiteral("token-2"))};
    m_server->requestReauthentication();
    // The renewal is reported as a third change, from connected to connected. The state is not
    // left, so the channel has no reason to attach again.
    QTRY_COMPARE(m_connectionChanges.size(), 3);
    QCOMPARE(m_connectionChanges.last().previous, ConnectionState::connected);
    QCOMPARE(m_connectionChanges.last().current, ConnectionState::connected);
    // The new token travels in a frame on the open socket, not in the address of a second
    // connection.
    const QJsonObject auth = m_server->receivedFrames(17).value(0);
    QCOMPARE(auth.value(u"auth").toObject().value(u"accessToken").toString(), QStringLiteral("token-2"));
    QCOMPARE(m_server->receivedFrames(10).size(), 1); // no second ATTACH
    QCOMPARE(channelStates().size(), 2);

    // A refused in-band renewal leaves the connection up until the service ends it.
    m_tokens.answers = {RealtimeTokenResult::failure({40140, 500, QStringLiteral("busy")})};
    m_server->requestReauthentication();
    // A refused renewal changes no state, so the number of token requests is the only thing that
    // can be waited for.
    QTRY_COMPARE(m_tokens.requests, 3);
    QCOMPARE(m_connection->state(), ConnectionState::connected);
}

void TestRealtimeConnection::renewalRefused_data()
{
    // The first three columns say how the owner answers the token request. The last three say what
    // the connection makes of it: its state, the status in its own error and the code of the cause
    // kept inside.
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("answered");
    QTest::addColumn<ConnectionState>("state");
    QTest::addColumn<int>("reasonStatus");
    QTest::addColumn<int>("causeCode");
    // A 403 from the owner is final, and its status is passed on. Other refusals show up as 401 in
    // the connection's error.
    QTest::newRow("client error 403: failed") << 40140 << 403 << true << ConnectionState::failed << 403 << 40140;
    QTest::newRow("server error: retried later")
        << 50000 << 500 << true << ConnectionState::disconnected << 401 << 50000;
    // This code is final although its status is the ordinary 401, so the client has to look at
    // more than the status.
    QTest::newRow("cannot renew: failed") << 40171 << 401 << true << ConnectionState::failed << 401 << 40171;
    // Here code 0 means that no error is given: the owner reports success with an empty token. It
    // ends in the same error as no answer at all.
    QTest::newRow("empty token: retried later") << 0 << 0 << true << ConnectionState::disconnected << 401 << 40170;
    QTest::newRow("no answer: retried later") << 0 << 0 << false << ConnectionState::disconnected << 401 << 40170;
}

void TestRealtimeConnection::renewalRefused()
{
    QFETCH(int, code);
    QFETCH(int, status);
    QFETCH(bool, answered);
    QFETCH(ConnectionState, state);
    QFETCH(int, reasonStatus);
    QFETCH(int, causeCode);
    QVERIFY(connectAndAttach());
    // When the row gives no answer, the script stays empty and the request is parked in `pending`.
    if (answered) {
        m_tokens.answers = {code ? RealtimeTokenResult::failure({code, status, QStringLiteral("refused")})
                                 : RealtimeTokenResult::success(QString())};
    }
    m_server->expireToken(QStringLiteral("token-1"));
    // The first request was for the initial connection. Waiting for the second also makes sure
    // that its time limit is running before the clock is moved.
    QTRY_COMPARE(m_tokens.requests, 2);
    if (!answered)
        m_clock.advance(10); // the token request's time limit
    QTRY_COMPARE(m_connection->state(), state);
    // The connection reports the same outer code for each kind of failed renewal. What actually
    // went wrong is found in the cause.
    QCOMPARE(m_connection->errorReason()->code, 80019);
    QCOMPARE(m_connection->errorReason()->statusCode, reasonStatus);
    QCOMPARE(m_connection->errorReason()->cause->code, causeCode);
    if (state == ConnectionState::failed) {
        QCOMPARE(m_channel->state(), ChannelStateValue::failed);
        // A failed connection forgets its id, and no retry follows, so the test ends here for
        // these rows.
        QVERIFY(m_connection->id().isEmpty());
        return;
    }
    // Retried after the disconnected wait, with a new token and a resume; the channel
    // keeps its state meanwhile.
    QCOMPARE(m_channel->state(), ChannelStateValue::attached);
    // Lets go of the request that ran into its time limit. The retry makes a new request and must
    // not be mixed up with it.
    m_tokens.pending = {};
    m_tokens.answers = {RealtimeTokenResult::success(QStringLiteral("token-2"))};
    m_channelChanges.clear();
    // The wait is 15 seconds, the first retry's delay with a jitter of 1. Stopping at 14.9 shows
    // that the client does not ask early, and the remaining 0.1 sets it off.
    m_clock.advance(14.9);
    QCOMPARE(m_tokens.requests, 2);
    m_clock.advance(0.1);
    QTRY_COMPARE(channelStates(), (QList{ChannelStateValue::attaching, ChannelStateValue::attached}));
    QCOMPARE(m_tokens.requests, 3);
    QCOMPARE(m_channelChanges.last().resumed, true);
}

void TestRealtimeConnection::droppedTransportResumesWithoutLoss()
{
    QVERIFY(connectAndAttach());
    const QString id = m_connection->id();
    m_channelChanges.clear();
    m_server->dropTransports();
    // Published while the client is cut off, so it can reach the handler only if the server
    // replays it after the resume.
    m_server->publish(kEndpointChannel, QStringLiteral("call_changed"), QStringLiteral(R"({"call_id":"missed"})"),
                      QStringLiteral("json"));
    // The replayed message comes after reconnecting and attaching, so waiting for it covers both
    // and the states can then be checked directly.
    QTRY_COMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages.at(0).dataObject()->value(u"call_id").toString(), QStringLiteral("missed"));
    QCOMPARE(channelStates(), (QList{ChannelStateValue::attaching, ChannelStateValue::attached}));
    QCOMPARE(m_channelChanges.last().resumed, true);
    QCOMPARE(m_connection->id(), id);
    QCOMPARE(m_tokens.requests, 1); // the token still serves
    QCOMPARE(m_connectionChanges.at(2).current, ConnectionState::disconnected);
    QVERIFY(!m_server->connectionRequests().value(1).queryItemValue(QStringLiteral("resume")).isEmpty());
    // The ATTACH names the last serial received.
    QVERIFY(!m_server->receivedFrames(10).value(1).value(u"channelSerial").toString().isEmpty());
}

void TestRealtimeConnection::refusedResumeStartsANewConnection()
{
    QVERIFY(connectAndAttach());
    const QString id = m_connection->id();
    m_channelChanges.clear();
    m_server->dropTransports();
    // The client comes back with a resume key that the server no longer knows, so it gets a new
    // connection instead of an error.
    m_server->forgetConnections();
    QTRY_COMPARE(channelStates(), (QList{ChannelStateValue::attaching, ChannelStateValue::attached}));
    // Tells users of the channel that messages may have been missed in between.
    QCOMPARE(m_channelChanges.last().resumed, false);
    QVERIFY(m_connection->id() != id);
    QCOMPARE(m_connection->id(), m_server->connectionIds().value(0));
    QCOMPARE(m_connectionChanges.last().current, ConnectionState::connected);
    // The connection is up, yet the change carries a reason: it explains why the old one could not
    // be continued.
    QCOMPARE(m_connectionChanges.last().reason->code, 80008);
}

void TestRealtimeConnection::idleConnectionIsDroppedAndResumed()
{
    // Must come before connecting. The server's own heartbeats would otherwise count as activity
    // and the limit would not be reached.
    m_server->setHeartbeatsEnabled(false);
    QVERIFY(connectAndAttach());
    // Any frame counts as activity: a heartbeat at 20 s keeps it up past 25 s.
    m_clock.advance(20);
    m_server->sendRaw(R"({"action":0})");
    // Frames arrive in order, so once this message is there the heartbeat before it has been read
    // too. Only then may the clock move on.
    m_server->publish(kEndpointChannel, QStringLiteral("call_changed"), QStringLiteral("x"));
    QTRY_COMPARE(m_messages.size(), 1);
    // The limit is 25 seconds from the last frame, not from the start. At 24.9 the connection is
    // still up, although almost 45 seconds have passed since the first advance.
    m_clock.advance(24.9);
    QCOMPARE(m_connection->state(), ConnectionState::connected);
    // Nothing for maxIdleInterval + realtimeRequestTimeout: dropped, then resumed.
    m_clock.advance(0.1);
    // Checked without waiting, because the timer fires inside advance(). The reconnection
    // afterwards uses real sockets and needs QTRY.
    QCOMPARE(m_connectionChanges.at(2).current, ConnectionState::disconnected);
    QCOMPARE(m_connectionChanges.at(2).reason->code, 80003);
    QCOMPARE(m_connectionChanges.at(2).reason->statusCode, 408);
    QTRY_COMPARE(m_connection->state(), ConnectionState::connected);
    QTRY_COMPARE(m_channel->state(), ChannelStateValue::attached);
    QCOMPARE(m_channelChanges.last().resumed, true);
}

void TestRealtimeConnection::lostServiceLeadsToSuspended()
{
    // In milliseconds, and set before connecting so that the client gets this value with its
    // connection. The clock below counts in seconds.
    m_server->setConnectionStateTtl(5000);
    QVERIFY(connectAndAttach());
    m_server.reset(); // nothing listens any more
    // Connecting and connected come first, which makes five in all. The first retry needs no
    // clock, because connectAndAttach() has let a second pass.
    QTRY_COMPARE(m_connectionChanges.size(), 5); // disconnected, connecting, disconnected
    QCOMPARE(connectionStates().mid(2),
             (QList{ConnectionState::disconnected, ConnectionState::connecting, ConnectionState::disconnected}));
    // As long as the connection may still be resumed, the channel keeps its state. It is suspended
    // only together with the connection.
    QCOMPARE(m_channel->state(), ChannelStateValue::attached);
    m_clock.advance(5); // the service's connectionStateTtl
    QCOMPARE(m_connection->state(), ConnectionState::suspended);
    QCOMPARE(m_channel->state(), ChannelStateValue::suspended);
    QVERIFY(!m_connection->key().isEmpty()); // kept for a resume
    // Retried every suspendedRetryTimeout, staying suspended while it fails.
    m_clock.advance(30);
    // The timer starts the attempt at once, while its failure has to come back from the network,
    // hence the wait on the next line.
    QCOMPARE(m_connection->state(), ConnectionState::connecting);
    QTRY_COMPARE(m_connection->state(), ConnectionState::suspended);
}

void TestRealtimeConnection::serverErrors()
{
    QVERIFY(connectAndAttach());
    // A refused channel fails alone.
    m_server->sendChannelError(kEndpointChannel, StubRealtimeServer::error(40160, 401, QStringLiteral("denied")));
    // This channel stays failed for the rest of the test. The steps below use a second channel,
    // and their order matters because the counts add up.
    QTRY_COMPARE(m_channel->state(), ChannelStateValue::failed);
    QCOMPARE(m_channel->errorReason()->code, 40160);
    QCOMPARE(m_connection->state(), ConnectionState::connected);

    // A channel detached by the server attaches again at once.
    RealtimeChannel *other = m_connection->channel(QStringLiteral("other"));
    other->attach();
    QTRY_COMPARE(other->state(), ChannelStateValue::attached);
    m_server->detachChannel(QStringLiteral("other"), StubRealtimeServer::error(90198, 500, QStringLiteral("moved")));
    // One ATTACH for the endpoint channel, one for `other` and one for its return make three. The
    // frame is awaited before the state, which would still read attached if the detach had not
    // arrived yet.
    QTRY_COMPARE(m_server->receivedFrames(10).size(), 3);
    QTRY_COMPARE(other->state(), ChannelStateValue::attached);
    // The reason for the detach remains readable after the channel is attached again.
    QCOMPARE(other->errorReason()->code, 90198);

    // DISCONNECTED without a token error: reconnect and resume at once.
    m_server->disconnectAll(StubRealtimeServer::error(80003, 503, QStringLiteral("going away")));
    // The second connection request is awaited first, because the state still reads connected
    // until the server's frame has been handled.
    QTRY_COMPARE(m_server->connectionRequests().size(), 2);
    QTRY_COMPARE(m_connection->state(), ConnectionState::connected);

    // A fatal error fails the connection and its channels, and forgets the connection.
    m_server->sendFatalError(StubRealtimeServer::error(40000, 400, QStringLiteral("bad request")));
    QTRY_COMPARE(m_connection->state(), ConnectionState::failed);
    QCOMPARE(m_connection->errorReason()->code, 40000);
    QCOMPARE(other->state(), ChannelStateValue::failed);
    QVERIFY(m_connection->key().isEmpty());
    // Ten minutes is far beyond the retry waits of 15 to 30 seconds, so a timer left running would
    // show up as a third connection request.
    m_clock.advance(600);
    QCOMPARE(m_server->connectionRequests().size(), 2); // failed stays failed
}

void TestRealtimeConnection::closeIsOrderly()
{
    QVERIFY(connectAndAttach());
    m_connection->close();
    // Set within close() itself. The final state is waited for, since it comes later.
    QCOMPARE(m_connection->state(), ConnectionState::closing);
    QTRY_COMPARE(m_connection->state(), ConnectionState::closed);
    // An orderly close detaches the channel, whereas a failed connection makes it fail.
    QCOMPARE(m_channel->state(), ChannelStateValue::detached);
    QCOMPARE(m_server->receivedFrames(7).size(), 1);
    QTRY_COMPARE(m_server->connectionIds().size(), 0);
    // After a close by the owner there must be no retry, so the number of connection requests
    // stays at 1 however far the clock moves.
    m_clock.advance(600);
    QCOMPARE(m_server->connectionRequests().size(), 1);
}

void TestRealtimeConnection::benchmarkMessageDelivery()
{
    QVERIFY(connectAndAttach());
    // From a frame's arrival on the client's socket (its first frame signal, which comes
    // before the message signal the client reads) to the handler: decoding, routing and
    // decoding the data. Reported as the mean of many messages; it must stay under 5 ms.
    auto *socket = m_connection->findChild<QWebSocket *>();
    QVERIFY(socket);
    QElapsedTimer clock;
    clock.start();
    qint64 arrived = 0;
    qint64 total = 0;
    connect(socket, &QWebSocket::textFrameReceived, this, [&] { arrived = clock.nsecsElapsed(); });
    // A second handler for the same name is added to the one from init(), which keeps filling
    // m_messages, and the loop below waits on that list.
    m_channel->subscribe(QStringLiteral("call_changed"),
                         [&](const RealtimeMessage &) { total += clock.nsecsElapsed() - arrived; });
    constexpr int kMessages = 200;
    for (int i = 0; i < kMessages; ++i) {
        m_server->publish(kEndpointChannel, QStringLiteral("call_changed"), QStringLiteral(R"({"call_id":"c1"})"),
                          QStringLiteral("json"));
        // Messages go one at a time. If several were on their way, a later frame would overwrite
        // `arrived` before the earlier message had been measured.
        QTRY_COMPARE(m_messages.size(), i + 1);
    }
    // The sum is in nanoseconds: a total of 20000000 over 200 messages would be reported as 100000
    // each.
    QTest::setBenchmarkResult(qreal(total) / kMessages, QTest::WalltimeNanoseconds);
}

OSTRANE_TEST_MAIN(TestRealtimeConnection)
#include "tst_RealtimeConnection.moc"
