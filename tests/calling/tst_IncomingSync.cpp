/*
 * Drives IncomingSync against a stub HTTP server, a fake realtime adapter and a clock that moves
 * when a test advances it. In a good run the loop opens a channel and fetches a grant, the test
 * reports the channel attached, and the loop reads the calls, reports ready and sends heartbeats.
 * startLoop() wires the loop's reports into lists that the tests compare. Server answers arrive
 * through the event loop and must be waited for with QTRY, while channel states and clock steps
 * take effect at once.
 */
#include "calling/sync/IncomingSync.h"
#include "foundation/api/APIClient.h"
#include "support/RequestsSettled.h"
#include "support/StubApiServer.h"
#include "support/TestRegistry.h"
#include "support/calling/CallJson.h"
#include "support/calling/FakeRealtime.h"
#include "support/calling/ManualScheduler.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QTest>

using namespace ostrane;
using namespace ostrane::test;
using A = IncomingAvailability;
using Availabilities = QList<IncomingAvailability>;

namespace {

const QString tokenPath = QStringLiteral("calling/endpoint/realtime-token");
const QString callsPath = QStringLiteral("calling/endpoint/calls");
const QString heartbeatPath = QStringLiteral("calling/endpoint/heartbeat");

StubResponse snapshotOf(const QJsonArray &calls)
{
    return StubResponse::data(endpointCallsJson(calls));
}

StubResponse refusal(int status)
{
    return StubResponse::json(status, QJsonObject{{u"error"_qs, QJsonObject{{u"message"_qs, u"No."_qs}}}});
}

} // namespace

class TestIncomingSync : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void readsOnAttachAndKeepsAHeartbeat();
    void messagesDuringAReadGiveOneMoreRead();
    void channelFailuresBackOff();
    void failedReadsRetryAfterBackoff();
    void conflictReopensAfterAMinute();
    void clientErrorsEndTheLoop_data();
    void clientErrorsEndTheLoop();
    void heartbeatRefusalOfAnEarlierChannelCounts();
    void ownerStopEndsEverything();
    void ownerMayDropTheLoopWhileItReports_data();
    void ownerMayDropTheLoopWhileItReports();

private:
    void startLoop();
    /// Queues an answer for one of the endpoint's three requests.
    void answer(const QString &path, StubResponse response);
    // The calls are read with GET and the other two paths are posted to; answer() picks the method
    // the same way, and the two must agree.
    qsizetype requests(const QString &path) const
    {
        return m_server->requestsTo(path == callsPath ? "GET" : "POST", path).size();
    }

    // The loop holds a bare pointer to m_realtime, so the loop has to go first. Members are
    // destroyed in reverse order, which gives that here, and cleanup() keeps to it by hand.
    std::unique_ptr<StubApiServer> m_server;
    std::unique_ptr<FakeRealtime> m_realtime;
    std::shared_ptr<ManualScheduler> m_clock;
    std::unique_ptr<IncomingSync> m_loop;
    Availabilities m_availability;
    QList<QList<MobileCall>> m_snapshots;
    QList<int> m_refusals;
    QList<QStringList> m_projections;
    QSet<QString> m_answered;
    /// The owner drops the loop from inside this report.
    std::optional<IncomingAvailability> m_dropLoopOn;
};

// One test object serves all the tests and rows, so whatever a run recorded or scripted is cleared
// here. The loop itself is already gone through cleanup().
void TestIncomingSync::init()
{
    m_server = std::make_unique<StubApiServer>();
    QVERIFY(m_server->start());
    m_answered.clear();
    m_dropLoopOn.reset();
    m_realtime = std::make_unique<FakeRealtime>();
    m_clock = std::make_shared<ManualScheduler>();
    m_availability.clear();
    m_snapshots.clear();
    m_refusals.clear();
    m_projections.clear();
}

void TestIncomingSync::answer(const QString &path, StubResponse response)
{
    m_server->route(path == callsPath ? "GET" : "POST", path, std::move(response));
    m_answered.insert(path);
}

void TestIncomingSync::cleanup()
{
    m_loop.reset();
    // Let answers still on the way arrive, so no request outlives its test.
    QVERIFY(requestsSettled());
    m_realtime.reset();
    m_server.reset();
}

// A test queues its own answers before calling this, because only paths without one get the
// default. One queued answer serves repeated requests: several heartbeats in a row succeed on a
// single default.
void TestIncomingSync::startLoop()
{
    // What a test did not script, the server grants.
    if (!m_answered.contains(tokenPath))
        answer(tokenPath,
               StubResponse::data(QJsonObject{{u"token"_qs, u"rt-1"_qs}, {u"channel"_qs, u"endpoint:1"_qs}}));
    if (!m_answered.contains(callsPath))
        answer(callsPath, snapshotOf({offeredCallJson()}));
    if (!m_answered.contains(heartbeatPath))
        answer(heartbeatPath, StubResponse::data(QJsonObject{}));
    const APIClient client(ServerAddress::parse(m_server->baseUrl().toString(), true), u"endpoint-credential"_qs);
    IncomingSyncDeps deps = IncomingSyncDeps::forEndpoint(client);
    deps.adapter = m_realtime.get();
    deps.onCalls = [this](const QList<MobileCall> &calls) { m_snapshots.append(calls); };
    // The reset destroys the loop from inside its own report, and this callback was moved into the
    // loop. It must stay the last step, with the report recorded before it. An empty m_dropLoopOn
    // equals no availability, so by default nothing is dropped.
    deps.onAvailability = [this](IncomingAvailability a) {
        m_availability.append(a);
        if (a == m_dropLoopOn)
            m_loop.reset();
    };
    deps.onRefused = [this](const APIError &error) { m_refusals.append(error.status()); };
    deps.onTenantChanged = [this](const QStringList &projections) { m_projections.append(projections); };
    // Stored before start(), so a report made while starting already finds m_loop set.
    m_loop = std::make_unique<IncomingSync>(std::move(deps), m_clock);
    m_loop->start();
}

void TestIncomingSync::readsOnAttachAndKeepsAHeartbeat()
{
    startLoop();
    FakeRealtime::Channel &channel = m_realtime->latest();
    QTRY_COMPARE(channel.grants().size(), 1);
    channel.reportState(ChannelState::attached);
    QTRY_VERIFY(!m_snapshots.isEmpty());
    QCOMPARE(channel.grants().first().channel, u"endpoint:1"_qs);
    QVERIFY(!channel.subscribesCallsChanged());
    QCOMPARE(m_snapshots.first().first().callId(), u"8F14E45F-CEEA-467F-A0E6-4B2C1A5D0E7C"_qs);
    for (const RecordedRequest &request : m_server->requests())
        QCOMPARE(request.header("Authorization"), QByteArray("Bearer endpoint-credential"));

    // Ready, one heartbeat at once; its first success asks for one more read.
    QTRY_COMPARE(m_snapshots.size(), 2);
    // Ready comes once for each of the two reads: the one on attaching and the one the first
    // heartbeat asked for. The single delay of 30 below is the next heartbeat, so no retry is
    // waiting.
    QTRY_COMPARE(m_availability, (Availabilities{A::connecting, A::ready, A::ready}));
    QCOMPARE(requests(heartbeatPath), 1);
    QCOMPARE(m_clock->pendingDelays(), QList<double>{30});

    m_clock->advance(30);
    QTRY_COMPARE(requests(heartbeatPath), 2);
    m_clock->advance(30);
    QTRY_COMPARE(requests(heartbeatPath), 3);
    QVERIFY(requestsSettled());
    QCOMPARE(m_snapshots.size(), 2); // later heartbeats read nothing

    channel.sendTenantChanged({u"queues"_qs});
    QCOMPARE(m_projections, QList<QStringList>{{u"queues"_qs}});

    // An interruption stops the heartbeat until the channel is back and read again.
    channel.reportState(ChannelState::reconnecting);
    QCOMPARE(m_availability.last(), A::reconnecting);
    // Neither a heartbeat nor a reopening is scheduled: an interrupted channel is expected to come
    // back by itself, unlike a failed one. Once it is back, the next heartbeat goes out without
    // the clock moving.
    QCOMPARE(m_clock->pendingCount(), 0);
    channel.reportState(ChannelState::attached, true);
    QTRY_COMPARE(m_snapshots.size(), 3);
    QTRY_COMPARE(m_availability.last(), A::ready);
    QTRY_COMPARE(requests(heartbeatPath), 4);
}

void TestIncomingSync::messagesDuringAReadGiveOneMoreRead()
{
    // A heartbeat that succeeds would cause a read of its own and blur the count. A 500 does not,
    // and does not end the loop either.
    answer(heartbeatPath, StubResponse::json(500, QJsonObject{})); // no extra read
    startLoop();
    FakeRealtime::Channel &channel = m_realtime->latest();
    QTRY_COMPARE(channel.grants().size(), 1);
    channel.reportState(ChannelState::attached);
    // The event loop does not run between attaching and these sends, so the first read is still
    // under way. Three messages then give one further read, two in all.
    for (int i = 0; i < 3; ++i)
        channel.sendCallChanged(u"8f14e45f-ceea-467f-a0e6-4b2c1a5d0e7c"_qs);
    QTRY_COMPARE(m_snapshots.size(), 2);
    QTRY_COMPARE(requests(heartbeatPath), 1);
    QVERIFY(requestsSettled());
    QCOMPARE(requests(callsPath), 2);
    QCOMPARE(m_availability, (Availabilities{A::connecting, A::ready})); // only after the second read
}

// Each failure closes the channel and opens another after a longer wait: 1, 2, 4, 8 and 15, then
// 30 from there on. Attaching alone does not start the waits over, since the third round attaches
// before it fails and still waits 4.
void TestIncomingSync::channelFailuresBackOff()
{
    startLoop();
    QList<double> waits;
    for (int i = 0; i < 7; ++i) {
        FakeRealtime::Channel &channel = m_realtime->latest();
        QTRY_COMPARE(channel.grants().size(), 1);
        if (i == 2) {
            // Attached, but failed before the first read completed: the sequence goes on.
            channel.reportState(ChannelState::attached);
        }
        channel.reportState(ChannelState::failed);
        QVERIFY(channel.isClosed());
        QCOMPARE(m_clock->pendingDelays().size(), 1);
        waits.append(m_clock->pendingDelays().first());
        m_clock->advance(waits.last());
        // The first channel plus one for each failure so far: after the first failure, with i at
        // 0, there are two.
        QCOMPARE(m_realtime->channels().size(), i + 2);
    }
    QCOMPARE(waits, (QList<double>{1, 2, 4, 8, 15, 30, 30}));
    QTRY_COMPARE(requests(callsPath), 1);
    QVERIFY(requestsSettled());
    QVERIFY(m_snapshots.isEmpty()); // the read of a closed channel was dropped
    QCOMPARE(m_availability.count(A::reconnecting), 7);
}

// Three reads fail and the fourth succeeds, with waits of 1, 2 and 4 between them. The channel is
// interrupted while the second read is on its way, so that failure and the third add no report:
// the third entry in the list comes from the interruption itself.
void TestIncomingSync::failedReadsRetryAfterBackoff()
{
    for (int i = 0; i < 3; ++i)
        answer(callsPath, StubResponse::json(503, QJsonObject{}));
    answer(callsPath, snapshotOf({}));
    startLoop();
    FakeRealtime::Channel &channel = m_realtime->latest();
    QTRY_COMPARE(channel.grants().size(), 1);
    channel.reportState(ChannelState::attached);
    QTRY_COMPARE(m_clock->pendingDelays(), QList<double>{1});
    QCOMPARE(m_availability, (Availabilities{A::connecting, A::reconnecting}));

    // Not attached: a failed read reports nothing, and still retries.
    m_clock->advance(1);
    channel.reportState(ChannelState::reconnecting);
    QCOMPARE(m_availability.size(), 3);
    QTRY_COMPARE(m_clock->pendingDelays(), QList<double>{2});
    QCOMPARE(m_availability.size(), 3);
    m_clock->advance(2);
    QTRY_COMPARE(m_clock->pendingDelays(), QList<double>{4});
    // The three scripted 503 answers are used up now, so the read on attaching gets the empty
    // list. That list still counts as a snapshot.
    QCOMPARE(requests(callsPath), 3);

    // A good read resets the count.
    channel.reportState(ChannelState::attached);
    QTRY_COMPARE(m_availability.last(), A::ready);
    QCOMPARE(m_snapshots.first(), QList<MobileCall>{});
    // The retry due in 4 was still waiting when the channel attached, so the good read must also
    // have called it off.
    QCOMPARE(m_clock->pendingDelays(), QList<double>{30}); // the heartbeat, no retry
}

// A 409 is reported as a refusal like other client errors, but the loop lives on and tries again
// after 60. Advancing 59 and then 1 pins the moment exactly.
void TestIncomingSync::conflictReopensAfterAMinute()
{
    answer(tokenPath, refusal(409));
    startLoop();
    QTRY_COMPARE(m_refusals, QList<int>{409});
    // No waiting is needed here, because the loop reports unavailable before it passes on the
    // refusal.
    QCOMPARE(m_availability, (Availabilities{A::connecting, A::unavailable}));
    QVERIFY(m_realtime->latest().isClosed());
    QCOMPARE(m_clock->pendingDelays(), QList<double>{60});
    m_clock->advance(59);
    QCOMPARE(m_realtime->channels().size(), 1);
    m_clock->advance(1);
    QCOMPARE(m_realtime->channels().size(), 2);
    QTRY_COMPARE(m_refusals.size(), 2); // the server still says no: the same again
}

// A 408 or 429 ends the loop just as a 403 does, whichever of the three requests it answers.
// Server errors are retried instead, and 409 has its own test above.
void TestIncomingSync::clientErrorsEndTheLoop_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");
    QTest::newRow("grant 403") << tokenPath << 403;
    QTest::newRow("grant 429") << tokenPath << 429;
    QTest::newRow("snapshot 404") << callsPath << 404;
    QTest::newRow("snapshot 408") << callsPath << 408;
    QTest::newRow("heartbeat 401") << heartbeatPath << 401;
}

void TestIncomingSync::clientErrorsEndTheLoop()
{
    QFETCH(QString, path);
    QFETCH(int, status);
    answer(path, refusal(status));
    startLoop();
    FakeRealtime::Channel &channel = m_realtime->latest();
    // A refused grant ends things before the channel could attach. The other two requests are sent
    // only after attaching.
    if (path != tokenPath) {
        QTRY_COMPARE(channel.grants().size(), 1);
        channel.reportState(ChannelState::attached);
    }
    QTRY_COMPARE(m_refusals, QList<int>{status});
    QCOMPARE(m_availability.last(), A::unavailable);
    QVERIFY(m_loop->isStopped());
    QVERIFY(channel.isClosed());
    QCOMPARE(m_clock->pendingCount(), 0);
    const qsizetype sent = m_server->requests().size();
    // A loop that has ended must not start again. The 120 is longer than any wait seen in these
    // tests, so a forgotten timer would show up as a new channel or request.
    m_loop->start();
    m_clock->advance(120);
    QCOMPARE(m_realtime->channels().size(), 1);
    QCOMPARE(m_server->requests().size(), sent);
}

// The answer to a heartbeat counts even after its channel has failed, whereas the calls read for a
// closed channel are dropped. The server signals the request before the answer is back, so the
// failure comes first and schedules a reopening; the 403 then cancels that and stops the loop.
void TestIncomingSync::heartbeatRefusalOfAnEarlierChannelCounts()
{
    answer(heartbeatPath, refusal(403));
    startLoop();
    FakeRealtime::Channel &first = m_realtime->latest();
    // The heartbeat is on its way: the channel fails before its answer comes.
    connect(m_server.get(), &StubApiServer::requestReceived, this, [&](const RecordedRequest &request) {
        if (request.path == heartbeatPath)
            first.reportState(ChannelState::failed);
    });
    QTRY_COMPARE(first.grants().size(), 1);
    first.reportState(ChannelState::attached);
    QTRY_COMPARE(m_refusals, QList<int>{403});
    QCOMPARE(m_availability, (Availabilities{A::connecting, A::ready, A::reconnecting, A::unavailable}));
    QCOMPARE(m_clock->pendingCount(), 0); // the reopening was called off
    QVERIFY(m_loop->isStopped());
}

void TestIncomingSync::ownerStopEndsEverything()
{
    answer(callsPath, StubResponse::json(500, QJsonObject{}));
    startLoop();
    FakeRealtime::Channel &channel = m_realtime->latest();
    QTRY_COMPARE(channel.grants().size(), 1);
    channel.reportState(ChannelState::attached);
    QTRY_COMPARE(m_clock->pendingCount(), 1); // a retry is waiting
    // Stopping twice over, by both calls, must be harmless. Afterwards the waiting retry may not
    // fire, and nothing more is sent, reported or opened.
    m_loop->setStopped();
    m_loop->stop();
    QVERIFY(channel.isClosed());
    const qsizetype sent = m_server->requests().size();
    const qsizetype reports = m_availability.size();
    m_clock->advance(600);
    QVERIFY(requestsSettled());
    QCOMPARE(m_server->requests().size(), sent);
    QCOMPARE(m_availability.size(), reports);
    QCOMPARE(m_realtime->channels().size(), 1);
}

void TestIncomingSync::ownerMayDropTheLoopWhileItReports_data()
{
    QTest::addColumn<IncomingAvailability>("drop");
    QTest::addColumn<int>("grantStatus");
    QTest::newRow("channel failure") << A::reconnecting << 200;
    QTest::newRow("ready") << A::ready << 200;
    QTest::newRow("refusal") << A::unavailable << 403;
}

// After dropping the loop inside a report, the test can still ask the channel whether it was
// closed, because the fake adapter keeps its channels.
void TestIncomingSync::ownerMayDropTheLoopWhileItReports()
{
    QFETCH(IncomingAvailability, drop);
    QFETCH(int, grantStatus);
    if (grantStatus != 200)
        answer(tokenPath, refusal(grantStatus));
    m_dropLoopOn = drop;
    startLoop();
    FakeRealtime::Channel &channel = m_realtime->latest();
    if (grantStatus == 200) {
        QTRY_COMPARE(channel.grants().size(), 1);
        channel.reportState(drop == A::ready ? ChannelState::attached : ChannelState::failed);
    }
    QTRY_VERIFY(!m_loop);
    QVERIFY(channel.isClosed());
    // This matters for the 403 row: unavailable is reported first, so an owner that drops the loop
    // there must not get the refusal afterwards.
    QCOMPARE(m_refusals.size(), 0); // the loop was gone before it could say more
    m_clock->advance(120);
    QCOMPARE(m_realtime->channels().size(), 1);
}

OSTRANE_TEST_MAIN(TestIncomingSync)
#include "tst_IncomingSync.moc"
