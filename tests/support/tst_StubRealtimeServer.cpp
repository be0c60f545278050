/*
 * Runs a StubRealtimeServer inside the test process against a peer started through NodePeer, and
 * checks what each side reports. Commands go to the peer as JSON objects with a "cmd" key; what it
 * reports back is kept in m_peer as connection, channel, message and result events. A test
 * triggers something on either side, waits until the expected event or count appears, and then
 * compares its fields with the server's own record of connection requests and frames. init builds
 * a new pair for each test, startAttached brings it to an attached channel, and cleanup takes it
 * apart.
 */
#include "support/NodePeer.h"
#include "support/StubRealtimeServer.h"
#include "support/TestRegistry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace ostrane::test;

namespace {

const QString kChannel = QStringLiteral("private:endpoint-1");

// Protocol actions the checks look for.
constexpr int kAuthAction = 17;
constexpr int kMessageAction = 15;

/// Matches events whose `key` holds the text `value`.
std::function<bool(const QJsonObject &)> where(const char *key, const char *value)
{
    // The pointers are captured, not the text, so key and value must outlive the predicate; the
    // callers here pass string literals. An event without the key reads as an empty string and
    // does not match a non-empty value.
    return [key, value](const QJsonObject &event) {
        return event.value(QLatin1StringView(key)).toString() == QLatin1StringView(value);
    };
}

// Connection and channel events both carry their new state under "current", so this serves either
// kind.
std::function<bool(const QJsonObject &)> inState(const char *state)
{
    return where("current", state);
}

} // namespace

/// Holds the stand-in to the real protocol: the service's official JavaScript client connects,
/// attaches, receives and publishes, renews its token, resumes and fails against it.
class TestStubRealtimeServer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tenantEventsReachTheOfficialClient();
    // Qt Test calls init before and cleanup after each test function instead of running them as
    // tests.
    void init();
    void cleanup();
    void connectAttachAndMessages();
    void renewalRequestedByTheServer();
    void expiredTokenRenewsAndResumes();
    void droppedTransportResumesWithMissedMessages();
    void refusedResumeStartsANewConnection();
    void channelAndConnectionErrors();

private:
    /// Starts the peer with token-1 accepted and waits for its channel to attach.
    bool startAttached();
    /// The id of the connection the peer last reported connected.
    QString peerConnectionId() const;

    // Both are created in init and released in cleanup, so no events, tokens or connections carry
    // over from one test to the next.
    std::unique_ptr<StubRealtimeServer> m_server;
    std::unique_ptr<NodePeer> m_peer;
};

// The peer is checked first, so an environment that cannot run it fails with its reason before a
// server is made. A failure here keeps the test function from running. The first token is accepted
// before any test starts the peer, because the peer presents it as soon as it connects.
void TestStubRealtimeServer::init()
{
    m_peer = std::make_unique<NodePeer>(QStringLiteral("realtime-peer"), QStringLiteral("ably"));
    if (const QString reason = m_peer->unavailableReason(); !reason.isEmpty())
        QFAIL(qPrintable(reason));
    m_server = std::make_unique<StubRealtimeServer>();
    QVERIFY(m_server->start());
    m_server->acceptToken(QStringLiteral("token-1"));
}

void TestStubRealtimeServer::cleanup()
{
    // The peer's events and error output have to be logged before the reset below discards them.
    if (QTest::currentTestFailed() && m_peer) {
        for (const QJsonObject &event : m_peer->events())
            qWarning("peer event: %s", QJsonDocument(event).toJson(QJsonDocument::Compact).constData());
        qWarning("peer errors: %s", m_peer->errors().constData());
    }
    m_peer.reset();
    m_server.reset();
}

// Gives the peer the server's port and the channel name, then sends the attach command. Any result
// event ends the wait, so this must come before a test's other commands, whose results could be
// taken for this one. Returns false if the peer does not start, if no result comes within 15
// seconds, or if the result does not say attached.
bool TestStubRealtimeServer::startAttached()
{
    if (!m_peer->start({QString::number(m_server->port()), kChannel}))
        return false;
    m_peer->send({{QStringLiteral("cmd"), QStringLiteral("attach")}});
    return QTest::qWaitFor([this] { return !m_peer->find(QStringLiteral("result")).isEmpty(); }, 15000)
        && m_peer->find(QStringLiteral("result")).value(u"attached").toBool();
}

// Later events overwrite earlier ones, so after a reconnect this gives the newer id; it is empty
// if the peer never connected. Tests that compare ids across a reconnect therefore read it before
// they disturb the connection.
QString TestStubRealtimeServer::peerConnectionId() const
{
    QString id;
    for (const QJsonObject &event : m_peer->events(QStringLiteral("connection"))) {
        if (event.value(u"current") == QStringLiteral("connected"))
            id = event.value(u"connectionId").toString();
    }
    return id;
}

void TestStubRealtimeServer::connectAttachAndMessages()
{
    QVERIFY(startAttached());
    // With no recorded request, value(0) yields an empty query, so the comparisons fail instead of
    // reading out of bounds.
    const QUrlQuery query = m_server->connectionRequests().value(0);
    QCOMPARE(query.queryItemValue(QStringLiteral("access_token")), QStringLiteral("token-1"));
    QCOMPARE(query.queryItemValue(QStringLiteral("format")), QStringLiteral("json"));
    QCOMPARE(query.queryItemValue(QStringLiteral("echo")), QStringLiteral("false"));
    QVERIFY(!m_peer->find(QStringLiteral("connection"), inState("connected")).isEmpty());
    const QJsonObject attached = m_peer->find(QStringLiteral("channel"), inState("attached"));
    // The default of true makes a missing "resumed" field fail the check: the peer has to report
    // false explicitly.
    QCOMPARE(attached.value(u"resumed").toBool(true), false);

    // A JSON text with its encoding arrives as an object; a raw object passes as is.
    m_server->publish(kChannel, QStringLiteral("call_changed"), QStringLiteral(R"({"call_id":"c1"})"),
                      QStringLiteral("json"));
    m_server->publish(kChannel, QStringLiteral("tenant_changed"),
                      QJsonObject{{QStringLiteral("projections"), QJsonArray{QStringLiteral("team")}}});
    // Messages are read by index below, so both must have arrived first; they are expected in the
    // order they were published.
    QTRY_COMPARE_WITH_TIMEOUT(m_peer->events(QStringLiteral("message")).size(), 2, 10000);
    QCOMPARE(m_peer->events(QStringLiteral("message")).at(0).value(u"data").toObject().value(u"call_id").toString(),
             QStringLiteral("c1"));
    QCOMPARE(m_peer->events(QStringLiteral("message")).at(1).value(u"name").toString(),
             QStringLiteral("tenant_changed"));

    // Its own message is acknowledged and, with echo off, never comes back; later ones do.
    m_peer->send({{QStringLiteral("cmd"), QStringLiteral("publish")},
                  {QStringLiteral("name"), QStringLiteral("own")},
                  {QStringLiteral("data"), QStringLiteral("x")}});
    QTRY_VERIFY_WITH_TIMEOUT(!m_peer->find(QStringLiteral("result"), where("cmd", "publish")).isEmpty(), 10000);
    QVERIFY(m_peer->find(QStringLiteral("result"), where("cmd", "publish")).value(u"published").toBool());
    QCOMPARE(m_server->receivedFrames(kMessageAction).size(), 1);
    // Published after the acknowledgement to expose a late echo. The peer holds two messages at
    // this point, so "after" must become the third, at index 2; an echoed "own" arriving before it
    // would take that place.
    m_server->publish(kChannel, QStringLiteral("after"), QStringLiteral("y"));
    QTRY_COMPARE_WITH_TIMEOUT(m_peer->events(QStringLiteral("message")).size(), 3, 10000);
    QCOMPARE(m_peer->events(QStringLiteral("message")).at(2).value(u"name").toString(), QStringLiteral("after"));

    // An orderly close.
    m_peer->send({{QStringLiteral("cmd"), QStringLiteral("close")}});
    QTRY_VERIFY_WITH_TIMEOUT(!m_peer->find(QStringLiteral("connection"), inState("closed")).isEmpty(), 10000);
    const QString id =
        m_peer->find(QStringLiteral("connection"), inState("connected")).value(u"connectionId").toString();
    // Polled, since the peer can report the close before this check sees the server's list without
    // the connection.
    QTRY_VERIFY(!m_server->connectionIds().contains(id)); // closed: forgotten at once
}

void TestStubRealtimeServer::tenantEventsReachTheOfficialClient()
{
    QVERIFY(startAttached());
    m_server->publishTenantChanged(kChannel, {QStringLiteral("parking"), QStringLiteral("messages")});
    // Compared as a whole object further down, so the numbers 7 and 8 and the boolean must keep
    // their JSON types, and no field may be added or lost on the way.
    const QJsonObject record{
        {QStringLiteral("from"), 7}, {QStringLiteral("version"), 8}, {QStringLiteral("live"), true}};
    m_server->publishCallsChanged(kChannel, record);
    QTRY_COMPARE_WITH_TIMEOUT(m_peer->events(QStringLiteral("message")).size(), 2, 10000);
    const QJsonObject hint = m_peer->events(QStringLiteral("message")).at(0);
    QCOMPARE(hint.value(u"name").toString(), QStringLiteral("tenant_changed"));
    QCOMPARE(hint.value(u"data").toObject().value(u"projections").toArray(),
             (QJsonArray{QStringLiteral("parking"), QStringLiteral("messages")}));
    const QJsonObject delta = m_peer->events(QStringLiteral("message")).at(1);
    QCOMPARE(delta.value(u"name").toString(), QStringLiteral("calls_changed"));
    QCOMPARE(delta.value(u"data").toObject(), record);
}

void TestStubRealtimeServer::renewalRequestedByTheServer()
{
    QVERIFY(startAttached());
    // The new token must be accepted before the server asks for renewal, because the client's
    // answer already carries it.
    m_server->acceptToken(QStringLiteral("token-2"));
    m_server->requestReauthentication();
    QTRY_COMPARE_WITH_TIMEOUT(m_server->receivedFrames(kAuthAction).size(), 1, 10000);
    QCOMPARE(m_server->receivedFrames(kAuthAction).at(0).value(u"auth").toObject().value(u"accessToken").toString(),
             QStringLiteral("token-2"));
    // The answer is an update of the connected connection.
    QTRY_VERIFY_WITH_TIMEOUT(!m_peer->find(QStringLiteral("connection"), where("previous", "connected")).isEmpty(),
                             10000);
    // An update leaves the state as it was, so previous and current are both "connected". A real
    // loss of connection would also have "connected" as previous, but another current state.
    QCOMPARE(m_peer->find(QStringLiteral("connection"), where("previous", "connected")).value(u"current").toString(),
             QStringLiteral("connected"));
    // Still the same connection, still attached.
    QCOMPARE(m_peer->events(QStringLiteral("connection")).last().value(u"connectionId").toString(), peerConnectionId());
    QCOMPARE(m_peer->events(QStringLiteral("channel")).last().value(u"current").toString(), QStringLiteral("attached"));
    // No disconnected event at all means that the token was renewed on the running connection,
    // without a reconnect.
    QVERIFY(m_peer->find(QStringLiteral("connection"), inState("disconnected")).isEmpty());
}

void TestStubRealtimeServer::expiredTokenRenewsAndResumes()
{
    QVERIFY(startAttached());
    const QString id = peerConnectionId();
    // Counted before the token expires, so that the check below can demand exactly one more
    // connection request.
    const qsizetype requests = m_server->connectionRequests().size();
    // Accepted before token-1 expires; otherwise the client could come back with a token the
    // server does not know yet.
    m_server->acceptToken(QStringLiteral("token-2"));
    m_server->expireToken(QStringLiteral("token-1"));
    QTRY_COMPARE_WITH_TIMEOUT(m_peer->events(QStringLiteral("channel")).size(), 4,
                              10000); // attaching, attached, attaching, attached
    const QJsonObject disconnected = m_peer->find(QStringLiteral("connection"), inState("disconnected"));
    QCOMPARE(disconnected.value(u"reason").toObject().value(u"code").toInt(), 40142);
    QCOMPARE(m_server->connectionRequests().size(), requests + 1);
    const QUrlQuery resume = m_server->connectionRequests().last();
    QCOMPARE(resume.queryItemValue(QStringLiteral("access_token")), QStringLiteral("token-2"));
    // A resume parameter shows that the client asked to continue; the unchanged connection id and
    // the "resumed" flag below show that the server agreed.
    QVERIFY(!resume.queryItemValue(QStringLiteral("resume")).isEmpty());
    QCOMPARE(m_peer->events(QStringLiteral("connection")).last().value(u"connectionId").toString(), id);
    QCOMPARE(m_peer->events(QStringLiteral("channel")).last().value(u"resumed").toBool(), true);
}

void TestStubRealtimeServer::droppedTransportResumesWithMissedMessages()
{
    QVERIFY(startAttached());
    const QString id = peerConnectionId();
    m_server->dropTransports();
    // Published right after the drop, with no wait in between, while the client is still away. The
    // server has to keep the message and deliver it once the client resumes.
    m_server->publish(kChannel, QStringLiteral("missed"), QStringLiteral("while away"));
    QTRY_VERIFY_WITH_TIMEOUT(!m_peer->find(QStringLiteral("message")).isEmpty(), 10000);
    QCOMPARE(m_peer->find(QStringLiteral("message")).value(u"name").toString(), QStringLiteral("missed"));
    QCOMPARE(m_peer->events(QStringLiteral("connection")).last().value(u"connectionId").toString(), id);
    QCOMPARE(m_peer->events(QStringLiteral("channel")).last().value(u"resumed").toBool(), true);
}

void TestStubRealtimeServer::refusedResumeStartsANewConnection()
{
    QVERIFY(startAttached());
    const QString id = peerConnectionId();
    m_server->dropTransports();
    // Dropping the transport makes the client come back, and forgetting the connections leaves
    // nothing for it to resume. The client does not know this and still sends its resume
    // parameter, as checked below.
    m_server->forgetConnections();
    // Four channel events again mean attaching and attached, once for the first connection and
    // once for the new one.
    QTRY_COMPARE_WITH_TIMEOUT(m_peer->events(QStringLiteral("channel")).size(), 4, 10000);
    QVERIFY(!m_server->connectionRequests().last().queryItemValue(QStringLiteral("resume")).isEmpty());
    // As in the first attach, a missing field would read as true and fail, so the peer must state
    // that continuity was lost.
    QCOMPARE(m_peer->events(QStringLiteral("channel")).last().value(u"resumed").toBool(true), false);
    const QJsonObject connected = m_peer->events(QStringLiteral("connection")).last();
    QVERIFY(connected.value(u"connectionId").toString() != id);
    QVERIFY(m_server->connectionIds().contains(connected.value(u"connectionId").toString()));
    QVERIFY(!m_server->connectionIds().contains(id));
    // The connection succeeds and still carries a reason: the refused resume is reported on the
    // connected event itself.
    QCOMPARE(connected.value(u"reason").toObject().value(u"code").toInt(), 80008);
}

void TestStubRealtimeServer::channelAndConnectionErrors()
{
    QVERIFY(startAttached());
    // The channel error comes first because it leaves the connection usable for the second half of
    // the test. The fatal error ends the connection, after which no channel error could be
    // delivered.
    m_server->sendChannelError(kChannel, StubRealtimeServer::error(40160, 401, QStringLiteral("Channel denied")));
    QTRY_VERIFY_WITH_TIMEOUT(!m_peer->find(QStringLiteral("channel"), inState("failed")).isEmpty(), 10000);
    QCOMPARE(
        m_peer->find(QStringLiteral("channel"), inState("failed")).value(u"reason").toObject().value(u"code").toInt(),
        40160);

    // Here the connection itself must end as failed, with the code given to error handed through
    // to the peer's reason unchanged, as 40160 was for the channel.
    m_server->sendFatalError(StubRealtimeServer::error(40000, 400, QStringLiteral("Bad request")));
    QTRY_VERIFY_WITH_TIMEOUT(!m_peer->find(QStringLiteral("connection"), inState("failed")).isEmpty(), 10000);
    QCOMPARE(m_peer->find(QStringLiteral("connection"), inState("failed"))
                 .value(u"reason")
                 .toObject()
                 .value(u"code")
                 .toInt(),
             40000);
}

OSTRANE_TEST_MAIN(TestStubRealtimeServer)
#include "tst_StubRealtimeServer.moc"
