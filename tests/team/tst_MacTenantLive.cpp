#include "calling/realtime/AblyRealtime.h"
#include "calling/timing/MainScheduler.h"
#include "team/hub/MacTenantLive.h"
#include "team/store/OwnAgentStore.h"

#include "support/QuietPeriod.h"
#include "support/RequestsSettled.h"
#include "support/StubRealtimeServer.h"
#include "support/TestRegistry.h"
#include "support/calling/ManualScheduler.h"
#include "support/session/SessionFixture.h"
#include "team/TeamJson.h"

#include <QSignalSpy>
#include <QTest>

using namespace ostrane;
using namespace ostrane::test;

namespace {

const QString kTenantChannel = QStringLiteral("private:tenant-t1");
const QString kParkedPath = QStringLiteral("tenants/t1/parked-calls");
const QString kCallsPath = QStringLiteral("tenants/t1/active-calls");

// Slot 3 becomes number 703, with a caller that has a name and no number.
QJsonObject parkedCall(int slot)
{
    return {{QStringLiteral("slot"), slot},
            {QStringLiteral("number"), QStringLiteral("70%1").arg(slot)},
            {QStringLiteral("caller"), QJsonObject{{QStringLiteral("name"), QStringLiteral("Bea Ray")}}}};
}

// Given to the hub's start as its line read: it finishes at once and sends nothing, so it adds
// nothing to the requests the tests count.
QCoro::Task<> noLineRead(QuorvelSession *)
{
    // The co_return makes the function a coroutine; with an empty body it would be a plain
    // function that returns no task.
    co_return;
}

/// The hub on a manual clock, against the API stand-in and the realtime stand-in.
struct HubRig {
    // Members are destroyed in reverse order, so the hub goes first, while the agent, the clock
    // and the session it was given as raw pointers still exist. Keep hub declared last.
    SessionFixture fixture;
    StubRealtimeServer realtime;
    std::shared_ptr<ManualScheduler> clock = std::make_shared<ManualScheduler>();
    OwnAgentStore agent;
    std::unique_ptr<MacTenantLive> hub;

    HubRig()
    {
        realtime.start();
        realtime.acceptToken(QStringLiteral("rt-1"));
        StubApiServer &api = fixture.server;
        api.route(
            "POST", QStringLiteral("realtime-token"),
            StubResponse::data(QJsonObject{{QStringLiteral("token"), QStringLiteral("rt-1")},
                                           {QStringLiteral("channel"), kTenantChannel},
                                           {QStringLiteral("expires_at"), QStringLiteral("2030-01-02T12:00:00Z")}}));
        api.route("GET", kParkedPath, StubResponse::data(QJsonArray{}));
        // The calls start at version 7 with c1, begun at 11:50. The change records and start times
        // in the tests below are chosen relative to these two values.
        api.route("GET", kCallsPath,
                  StubResponse::data(TeamJson::snapshot(
                      7, {TeamJson::call(QStringLiteral("c1"), QStringLiteral("2030-01-01T11:50:00Z"))})));
        api.route("GET", QStringLiteral("extension-directory"), StubResponse::data(QJsonArray{}));
        api.route(
            "GET", QStringLiteral("tenants/t1/live-queues"),
            StubResponse::data(QJsonObject{{QStringLiteral("live"), true}, {QStringLiteral("queues"), QJsonArray{}}}));
        fixture.signIn(QStringLiteral("tok"));
        const quint16 port = realtime.port();
        hub = std::make_unique<MacTenantLive>(MacTenantLive::Options{
            .scheduler = clock,
            .now = [c = clock.get()] { return c->now(); },
            .unit = [] { return 0.0; },
            .realtime =
                [port] {
                    RealtimeClientOptions options;
                    options.host = QStringLiteral("127.0.0.1");
                    options.port = port;
                    options.tls = false;
                    // A constant in place of a random factor, so that a delay derived from it is
                    // the same on every run.
                    options.jitter = [] { return 1.0; };
                    // The connection gets its own MainScheduler, not the manual clock, which is
                    // why the hub can attach while the test's clock stands still.
                    return std::make_shared<AblyRealtime>(options, std::make_shared<MainScheduler>());
                },
        });
    }

    // The hub is stopped before the check, so that it starts no new reads while the last requests
    // settle. A failing QVERIFY here records the failure and leaves the destructor.
    ~HubRig()
    {
        hub->stop();
        QVERIFY(requestsSettled());
    }

    // May be called again on a running hub, which replaces its stores; pointers taken from the hub
    // before such a call are out of date.
    void start() { hub->start(fixture.session.get(), noLineRead, &agent); }
    qsizetype requests(const QByteArray &method, const QString &path) const
    {
        return fixture.server.requestsTo(method, path).size();
    }
    /// Waits until the channel is attached (the scheduler hears of it).
    bool attached() const
    {
        // Runs the event loop for up to 10 s of real time without moving the manual clock, so no
        // delayed read falls due during the wait.
        return QTest::qWaitFor([this] { return hub->refresh()->isAttached(); }, 10000);
    }
};

} // namespace

class TestMacTenantLive : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parkingHintReadsWithinTheFollowUp();
    void callsDeltaAddsARowWithoutARead();
    void missedVersionForcesOneFullRead();
    void failuresForFifteenSecondsMarkTheTeamStale();
    void startMakesNewStoresAndStopsTheOldChannel();
};

// On the manual clock: the attachment's re-read starts at 1.8 s, the hints arrive at 3.0 s, and
// the read they cause is due at 1.8 + 1.8 = 3.6 s. The test stops at 3.5 s to see that nothing has
// started, then goes on to 3.6 s.
void TestMacTenantLive::parkingHintReadsWithinTheFollowUp()
{
    HubRig rig;
    // Taken before start and held to the end, so the parked calls stay in demand for the whole
    // test.
    auto strip = rig.hub->keepStripLive();
    rig.start();
    QTRY_COMPARE(rig.requests("GET", kParkedPath), 1);
    QVERIFY(rig.attached());
    // Attaching re-reads every demanded resource after the follow-up: let that pass first.
    rig.clock->advance(2);
    QTRY_COMPARE(rig.requests("GET", kParkedPath), 2);
    // Changed only after the second read has been seen, so the row for slot 3 can come from
    // nothing but the third read.
    rig.fixture.server.route("GET", kParkedPath, StubResponse::data(QJsonArray{parkedCall(3)}));
    rig.clock->advance(1);
    // Hints within 1.8 s of the last read's start (at 1.8 s, after the attachment) cost one
    // read, 1.8 s after that start.
    rig.realtime.publishTenantChanged(kTenantChannel, {QStringLiteral("parking")});
    rig.realtime.publishTenantChanged(kTenantChannel, {QStringLiteral("parking"), QStringLiteral("messages")});
    // The fallback of -1 covers an empty list while the hints are still on their way, so the check
    // goes on polling. The expected 0.6 is 3.6 - 3.0, and QCOMPARE compares doubles with a
    // tolerance.
    QTRY_COMPARE(rig.clock->pendingDelays().value(0, -1), 0.6);
    rig.clock->advance(0.5);
    QVERIFY(!rig.hub->refresh()->isReading(TenantResource::parking)); // a due read starts at once
    QCOMPARE(rig.requests("GET", kParkedPath), 2);
    QVERIFY(rig.hub->parked()->rows().isEmpty());
    rig.clock->advance(0.1);
    QTRY_COMPARE(rig.hub->parked()->rows().size(), 1);
    QCOMPARE(rig.hub->parked()->rows().first().slot, 3);
    QCOMPARE(rig.requests("GET", kParkedPath), 3);
}

void TestMacTenantLive::callsDeltaAddsARowWithoutARead()
{
    HubRig rig;
    auto team = rig.hub->keepTeamLive();
    rig.start();
    QTRY_VERIFY(rig.hub->team()->calls().has_value());
    QVERIFY(rig.attached());
    // The clock is not advanced in this test, so the attachment's delayed re-read does not fall
    // due; a higher count at the end would mean that the record itself caused a read.
    const qsizetype reads = rig.requests("GET", kCallsPath);
    // The record runs from 7 to 8 and so continues the snapshot at 7. It can be applied as it is,
    // adding c0 beside c1.
    rig.realtime.publishCallsChanged(
        kTenantChannel,
        TeamJson::delta(
            7, 8,
            {TeamJson::call(QStringLiteral("c0"), QStringLiteral("2030-01-01T11:40:00Z"), QStringLiteral("202"))}));
    QTRY_COMPARE(rig.hub->team()->calls()->calls->size(), 2);
    const auto &calls = *rig.hub->team()->calls()->calls;
    QCOMPARE(calls.at(0).id, QStringLiteral("c0")); // the earlier start first
    QCOMPARE(rig.hub->team()->calls()->version, 8);
    QVERIFY(!rig.hub->refresh()->isReading(TenantResource::calls));
    QCOMPARE(rig.requests("GET", kCallsPath), reads);
}

// The store holds version 7 and the record runs from 9 to 10, so whatever happened between 7 and 9
// is unknown. The record can't be applied, and the whole list has to be read again.
void TestMacTenantLive::missedVersionForcesOneFullRead()
{
    HubRig rig;
    auto team = rig.hub->keepTeamLive();
    rig.start();
    QTRY_VERIFY(rig.hub->team()->calls().has_value());
    QVERIFY(rig.attached());
    rig.clock->advance(5); // past the attachment's re-read
    QTRY_VERIFY(!rig.hub->refresh()->isReading(TenantResource::calls));
    // Counted once the attachment's re-read is over, so that the single read added later can only
    // be the forced one.
    const qsizetype reads = rig.requests("GET", kCallsPath);
    rig.fixture.server.route("GET", kCallsPath, StubResponse::data(TeamJson::snapshot(10, {})));
    // The clock stays at 5 s from here on, so the forced read has to start without a further
    // advance.
    rig.realtime.publishCallsChanged(kTenantChannel, TeamJson::delta(9, 10));
    QTRY_COMPARE(rig.hub->team()->calls()->version, 10);
    QCOMPARE(rig.requests("GET", kCallsPath), reads + 1);
    QVERIFY(rig.hub->team()->calls()->calls->isEmpty());
    QTRY_VERIFY(!rig.hub->refresh()->isReading(TenantResource::calls)); // and no second one after it
    QCOMPARE(rig.requests("GET", kCallsPath), reads + 1);
}

void TestMacTenantLive::failuresForFifteenSecondsMarkTheTeamStale()
{
    HubRig rig;
    auto team = rig.hub->keepTeamLive();
    rig.start();
    // Taken after start, because start puts new stores in place of the old ones.
    TeamStore *store = rig.hub->team();
    QTRY_VERIFY(store->calls().has_value());
    // From now on every read of the calls fails; the first failing one starts at once.
    rig.fixture.server.route("GET", kCallsPath, StubResponse::json(503, QJsonObject{}));
    rig.hub->refreshNow({TenantResource::calls});
    // Created after the first good read, so it counts just the two changes below: to stale and
    // back.
    QSignalSpy stale(store, &TeamStore::staleChanged);
    // The steps add up to 14.5 s after the first failing read. Each step waits for the read in
    // flight to end, so that its failure is known before time moves on.
    for (const double step : {2.0, 5.0, 7.5}) {
        QTRY_VERIFY(!rig.hub->refresh()->isReading(TenantResource::calls));
        rig.clock->advance(step);
    }
    QVERIFY(!store->stale());
    // 14.5 + 0.5 reaches the 15 s at which the store turns stale.
    rig.clock->advance(0.5);
    QVERIFY(store->stale());
    QVERIFY(store->callsStale());
    // The people are fresh, the calls are not: both flags come from the calls.
    QVERIFY(!rig.hub->refresh()->isStale(TenantResource::directory));
    // The version is still 7: a read that succeeds ends the staleness, even without a higher
    // version.
    rig.fixture.server.route("GET", kCallsPath, StubResponse::data(TeamJson::snapshot(7, {})));
    QTRY_VERIFY(!rig.hub->refresh()->isReading(TenantResource::calls));
    rig.clock->advance(2);
    QTRY_VERIFY(!store->stale());
    QVERIFY(!store->callsStale());
    QCOMPARE(stale.size(), 2);
}

void TestMacTenantLive::startMakesNewStoresAndStopsTheOldChannel()
{
    HubRig rig;
    rig.start();
    QVERIFY(rig.attached());
    // A QPointer turns null when its object is destroyed. With a plain pointer, a new store placed
    // at the freed address would look like the old one and fail the comparison below.
    QPointer<TeamStore> first = rig.hub->team();
    QSignalSpy teamChanged(rig.hub.get(), &MacTenantLive::teamChanged);
    rig.start();
    QCOMPARE(teamChanged.size(), 1);
    QVERIFY(rig.hub->team() != first);
    // A staff user may not listen; the user of this sign-in has no contact-centre service, so
    // the own agent is no agent and nothing was asked of the server.
    QVERIFY(!rig.hub->team()->mayListen());
    QTRY_VERIFY(rig.agent.notAnAgent());
    QCOMPARE(rig.requests("GET", QStringLiteral("me/agent")), 0);
    QVERIFY(rig.attached());
    rig.hub->stop();
    QVERIFY(!rig.hub->refresh()->isAttached());
    QVERIFY(!rig.hub->channel());
    // After the stop nothing reaches the store any more.
    TeamStore *store = rig.hub->team();
    // A store without a snapshot queues the records it receives, so a record that still got
    // through would raise arrivingCount to 1.
    rig.realtime.publishCallsChanged(kTenantChannel, TeamJson::delta(1, 2));
    // The stand-in tells nobody that a message found no listener: long enough for it to arrive.
    ostrane::test::quietPeriod(200);
    QCOMPARE(store->arrivingCount(), 0);
}

// The test class is declared in this source file, so the moc output for its Q_OBJECT has to be
// included after it.
OSTRANE_TEST_MAIN(TestMacTenantLive)
#include "tst_MacTenantLive.moc"
