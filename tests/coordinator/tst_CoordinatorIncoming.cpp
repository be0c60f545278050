/*
 * Drives the coordinator's incoming-call loop with a fake realtime channel and a loopback server.
 * A start needs a usable registration and opens a channel; once that is attached and the heartbeat
 * accepted, the coordinator becomes ready. Tests move time forward by hand to reach the next
 * heartbeat or reopening, and the status the server answers with decides what happens to the loop.
 * Availability, the power activity, the list of attached reports and the offers are checked
 * together, because they have to change in step.
 */
#include "coordinator/MacCallCoordinator.h"
#include "coordinator/offers/IncomingOffers.h"
#include "coordinator/registration/Registration.h"

#include "support/TestRegistry.h"
#include "support/coordinator/IncomingStand.h"

#include <QTest>

using namespace ostrane;
using namespace ostrane::test;

namespace {

const QString kCall = u"8F14E45F-CEEA-467F-A0E6-4B2C1A5D0E7C"_qs;

// The text is the same for every status. Only the 409 test expects it to reach the user through
// incomingRefusal.
StubResponse refusal(int status)
{
    return StubResponse::json(
        status, QJsonObject{{u"error"_qs, QJsonObject{{u"message"_qs, u"Another computer took over."_qs}}}});
}

} // namespace

class TestCoordinatorIncoming : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startsOnceWithTheRegistrationsCredential();
    void startsNothingWithoutAUsableRegistration_data();
    void startsNothingWithoutAUsableRegistration();
    void holdsTakingCallsWhileAttached();
    void conflictIsShownUntilReady();
    void refusedCredentialDropsTheLoopAndKeepsOffers();
    void stopClearsWhatTheLoopFed();
};

void TestCoordinatorIncoming::startsOnceWithTheRegistrationsCredential()
{
    IncomingStand stand;
    FakeRealtime::Channel &channel = stand.start();
    // The channel exists but has not reported itself attached, so the loop may not yet claim to be
    // ready.
    QCOMPARE(stand.coordinator().availability(), IncomingAvailability::connecting);
    // The check for a non-empty list matters: an empty one contains no true either, and would pass
    // without any report having been made.
    QVERIFY(!stand.attached.isEmpty() && !stand.attached.contains(true)); // hot keys off
    QVERIFY(!stand.coordinator().power().attached());
    QVERIFY(stand.coordinator().offerPart().tornDown().isEmpty());

    // Kept to show that a second start leaves the running loop alone: same object, still one
    // channel.
    IncomingSync *loop = stand.coordinator().sync();
    stand.coordinator().startIncoming();
    QCOMPARE(stand.coordinator().sync(), loop);
    QCOMPARE(stand.fixture.realtime->channels().size(), 1);

    QVERIFY(stand.attach(channel));
    // Each request the loop made must carry the device's own credential rather than a user's
    // session token.
    for (const auto &request : stand.server().requests())
        QCOMPARE(request.header("Authorization"), QByteArray("Bearer device-credential"));
    QCOMPARE(stand.coordinator().syncClient()->token(), u"device-credential"_qs);
}

// The numbers select the branches in the test below. Row 0 has no branch: it leaves the
// registration unset.
void TestCoordinatorIncoming::startsNothingWithoutAUsableRegistration_data()
{
    QTest::addColumn<int>("obstacle");
    QTest::newRow("no registration") << 0;
    QTest::newRow("registration being removed") << 1;
    QTest::newRow("required update") << 2;
    QTest::newRow("unusable server address") << 3;
}

void TestCoordinatorIncoming::startsNothingWithoutAUsableRegistration()
{
    QFETCH(int, obstacle);
    IncomingStand stand;
    CallingDeviceRecord record = stand.record();
    if (obstacle == 1)
        record.revoking = true;
    if (obstacle == 2)
        stand.fixture.update.apply({.strength = AppUpdate::Strength::required});
    if (obstacle == 3)
        record.server = u"http://calls.example.com/v1/"_qs;
    // The record is registered even for the required update, so that row is stopped by the update
    // alone.
    if (obstacle != 0)
        stand.coordinator().registration().setDevice(record);
    stand.coordinator().startIncoming();
    QVERIFY(!stand.coordinator().sync());
    QVERIFY(!stand.coordinator().syncClient());
    QVERIFY(!stand.coordinator().availability());
    QVERIFY(stand.fixture.realtime->channels().isEmpty());
    // Not even a false is reported when nothing starts, unlike stopIncoming, which reports false
    // without a loop.
    QVERIFY(stand.attached.isEmpty());
}

void TestCoordinatorIncoming::holdsTakingCallsWhileAttached()
{
    IncomingStand stand;
    FakeRealtime::Channel &channel = stand.start();
    QVERIFY(stand.attach(channel));
    // The pointer is kept so that the check after the reconnect can tell a lasting activity from a
    // new one with the same reason.
    const ProcessActivity *activity = stand.coordinator().power().attached();
    QVERIFY(activity);
    QCOMPARE(activity->reason(), u"Taking calls"_qs);
    QCOMPARE(activity->options(), ProcessActivity::userInitiatedAllowingIdleSystemSleep);

    channel.reportState(ChannelState::reconnecting);
    QCOMPARE(stand.coordinator().availability(), IncomingAvailability::reconnecting);
    channel.reportState(ChannelState::attached, true);
    QTRY_COMPARE(stand.coordinator().availability(), IncomingAvailability::ready);
    QCOMPARE(stand.coordinator().power().attached(), activity); // one activity throughout
    const qsizetype firstReady = stand.attached.indexOf(true);
    QVERIFY(firstReady > 0);
    QVERIFY(!stand.attached.mid(0, firstReady).contains(true));
    QVERIFY(stand.attached.mid(firstReady).size() >= 3); // ready, reconnecting, ready
    // A reconnect still counts as taking calls, so the reports stay true through it and turn false
    // only when the loop ends.
    QVERIFY(!stand.attached.mid(firstReady).contains(false));

    // The server refuses the next heartbeat: the loop ends, unavailable.
    stand.server().replaceRoute("POST", u"calling/endpoint/heartbeat"_qs, refusal(403));
    // Thirty seconds bring the next heartbeat, which now meets the 403.
    stand.tick(30);
    QTRY_COMPARE(stand.coordinator().availability(), IncomingAvailability::unavailable);
    QVERIFY(!stand.coordinator().power().attached());
    QCOMPARE(stand.attached.last(), false);

    channel.sendTenantChanged({u"calls"_qs}); // not ours: nothing changes
    QCOMPARE(stand.coordinator().availability(), IncomingAvailability::unavailable);
}

void TestCoordinatorIncoming::conflictIsShownUntilReady()
{
    IncomingStand stand;
    // Set before the start, so the first heartbeat is already refused.
    stand.answer("POST", u"calling/endpoint/heartbeat"_qs, refusal(409));
    FakeRealtime::Channel &channel = stand.start();
    // The channel reports attached only after it has been given a grant, which keeps the order of
    // a real connection.
    QVERIFY(QTest::qWaitFor([&] { return !channel.grants().isEmpty(); }));
    channel.reportState(ChannelState::attached);
    QTRY_COMPARE(stand.coordinator().incomingRefusal(), u"Another computer took over."_qs);
    QCOMPARE(stand.coordinator().availability(), IncomingAvailability::unavailable);
    QVERIFY(stand.coordinator().sync()); // the loop reopens by itself

    stand.server().route("POST", u"calling/endpoint/heartbeat"_qs, StubResponse::data(QJsonObject{}));
    // Another computer holding the calls is not final: after a minute the loop opens a new
    // channel, where the accepted heartbeat clears the refusal text.
    stand.tick(60);
    FakeRealtime::Channel &reopened = stand.fixture.realtime->latest();
    QVERIFY(&reopened != &channel);
    QVERIFY(stand.attach(reopened));
    QCOMPARE(stand.coordinator().incomingRefusal(), std::nullopt);
}

// A 401 ends the loop and closes its channel, while a 409 keeps the loop for another try. The
// offer already received and the client both outlive it.
void TestCoordinatorIncoming::refusedCredentialDropsTheLoopAndKeepsOffers()
{
    IncomingStand stand;
    stand.setSnapshot({offered(kCall)});
    stand.answer("POST", u"calling/endpoint/heartbeat"_qs, refusal(401));
    FakeRealtime::Channel &channel = stand.start();
    QVERIFY(QTest::qWaitFor([&] { return !channel.grants().isEmpty(); }));
    channel.reportState(ChannelState::attached);
    QTRY_VERIFY(!stand.coordinator().sync());
    QCOMPARE(stand.coordinator().offers().size(), 1);
    QVERIFY(stand.coordinator().syncClient());
    QVERIFY(channel.isClosed());
}

void TestCoordinatorIncoming::stopClearsWhatTheLoopFed()
{
    IncomingStand stand;
    stand.coordinator().stopIncoming(); // without a loop all the same
    QCOMPARE(stand.attached, QList<bool>{false});

    stand.setSnapshot({offered(kCall)});
    FakeRealtime::Channel &channel = stand.start();
    QVERIFY(stand.attach(channel));
    QCOMPARE(stand.coordinator().offers().size(), 1);
    QVERIFY(stand.coordinator().ringer().playing());

    stand.coordinator().stopIncoming();
    QVERIFY(!stand.coordinator().sync() && !stand.coordinator().syncClient());
    QVERIFY(stand.coordinator().offers().isEmpty());
    // The kept snapshot has to go as well, because reconcileOffers works from it and could bring
    // the offer back after the stop.
    QVERIFY(stand.coordinator().offerPart().memory().isEmpty() && stand.coordinator().offerPart().snapshot().isEmpty());
    QVERIFY(!stand.coordinator().availability() && !stand.coordinator().incomingRefusal());
    QVERIFY(!stand.coordinator().power().attached());
    QCOMPARE(stand.attached.last(), false);
    QVERIFY(!stand.coordinator().ringer().playing());
    QVERIFY(channel.isClosed());
}

OSTRANE_TEST_MAIN(TestCoordinatorIncoming)
#include "tst_CoordinatorIncoming.moc"
