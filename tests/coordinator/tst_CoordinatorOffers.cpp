/*
 * Feeds call snapshots to the coordinator and checks which offers, rings and hang-ups come of
 * them. Some tests attach the loop first, so a client is there to send requests; others hand
 * snapshots straight to receiveCalls and stay without one. Whether something rings depends on
 * shared state: the offers and their phases, the offer being answered, the calls in progress, the
 * quiet rings and a required update. Changes to the calls, the answering mark or the audio choice
 * are followed by updateRinging, while a change to quiet rings or the update is followed by
 * reconcileOffers. Time moves only through tick.
 */
#include "OfferIds.h"
#include "coordinator/MacCallCoordinator.h"
#include "coordinator/calls/CallLifecycle.h"
#include "coordinator/registration/Registration.h"

#include "calling/audio/AudioChoice.h"
#include "support/RequestsSettled.h"
#include "support/TestRegistry.h"
#include "support/coordinator/IncomingStand.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTest>

using namespace ostrane;
using namespace ostrane::test;
using Phase = CallBarWords::IncomingPhase;

namespace {

// The held flag is what the ringing tests vary: a call in progress turns the ring into a beep, a
// held one does not.
CallEntry activeCall(const QString &id, bool held)
{
    CallState::Active active;
    active.callId = id;
    active.to = u"+15551230000"_qs;
    active.answeredAt = QDateTime::currentDateTimeUtc();
    active.held = held;
    CallState state;
    state = active;
    return CallEntry{
        .id = id, .state = state, .party = {}, .muted = false, .heldAt = {}, .consultFor = {}, .callerHears = {}};
}

/// The user's audio choice, as the settings keep it.
void chooseAudio(const AudioChoice &choice)
{
    // Saved under the fixture's namespace. A ring that is already playing takes up the new choice
    // at updateRinging.
    QSettings settings;
    choice.save(settings, QString::fromLatin1(CoordinatorFixture::kNamespace));
}

} // namespace

class TestCoordinatorOffers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void snapshotBecomesARingingOffer();
    void phasesFollowTheServerAndSettle();
    void vanishedOfferEndsAndLeaves();
    void offerPastItsExpiryLeaves();
    void ringsForTheOfferNotBeingAnswered();
    void callWaitingBeepDuringACall();
    void quietAndBlockedCallsNeverRing();
    void hangsUpAcceptedCallsItDoesNotHold();
    void declineHidesTheOfferForGood();
    void declineWithoutAClientOnlyRemembers();
    void claimAnswer();
    void ringingOfferSkipsTheOneBeingAnswered();
    void answerRingingAnswersTheRingingOffer();
};

void TestCoordinatorOffers::init()
{
    // Qt Test runs this before each test function. Settings outlast a test, so an audio choice or
    // a remembered decline would otherwise leak into the next one.
    QSettings().clear();
}

void TestCoordinatorOffers::snapshotBecomesARingingOffer()
{
    IncomingStand stand;
    // Chosen before the snapshot arrives, because the ring starts with the offer.
    chooseAudio({.output = u"speakers"_qs});
    stand.setSnapshot({offered(kA)});
    QSignalSpy offersChanged(&stand.coordinator(), &MacCallCoordinator::offersChanged);
    QVERIFY(stand.attach(stand.start()));

    QCOMPARE(stand.coordinator().offers(),
             (QList{MacCallCoordinator::Offer{kA, u"+15551230000"_qs, std::nullopt, u"L1"_qs, Phase::ringing}}));
    // With neither a ring device nor a ringtone chosen, "front-desk" plays on the call output,
    // "speakers". Once both are chosen further down, "halo" plays on "bell".
    QCOMPARE(stand.coordinator().ringer().playing(), (Ringer::Playing{u"front-desk"_qs, u"speakers"_qs}));
    QCOMPARE(offersChanged.size(), 1);

    // The same snapshot again tells no view.
    stand.tick(1);
    // The snapshot comes a second later but is otherwise equal, so passing time alone must not
    // count as a change.
    stand.coordinator().receiveCalls(calls({offered(kA)}));
    QCOMPARE(offersChanged.size(), 1);

    // A ring device of its own, and a ringtone.
    chooseAudio({.output = u"speakers"_qs, .ring = u"bell"_qs, .ringtone = u"halo"_qs});
    stand.coordinator().updateRinging();
    QCOMPARE(stand.coordinator().ringer().playing(), (Ringer::Playing{u"halo"_qs, u"bell"_qs}));
}

void TestCoordinatorOffers::phasesFollowTheServerAndSettle()
{
    IncomingStand stand;
    stand.coordinator().receiveCalls(calls({offered(kA)}));
    QVERIFY(stand.coordinator().ringer().playing());

    stand.tick(1);
    // A claim on another computer stops the ring at once, before the call is answered there. Only
    // the active status then turns the phase into answeredElsewhere.
    stand.coordinator().receiveCalls(calls({offered(kA, {{u"claimed_elsewhere"_qs, true}})}));
    QCOMPARE(phasesOf(stand.coordinator().offers()), QList{Phase::connectingElsewhere});
    QVERIFY(!stand.coordinator().ringer().playing());

    stand.tick(1);
    stand.coordinator().receiveCalls(
        calls({offered(kA, {{u"claimed_elsewhere"_qs, true}, {u"status"_qs, u"active"_qs}})}));
    QCOMPARE(phasesOf(stand.coordinator().offers()), QList{Phase::answeredElsewhere});

    // The first three ticks reach exactly 3 s, which is not yet more than 3, so the offer stays.
    // The fourth makes it 4 s and the offer goes.
    stand.tick(1);
    stand.tick(1);
    stand.tick(1);
    QCOMPARE(phasesOf(stand.coordinator().offers()), QList{Phase::answeredElsewhere});
    stand.tick(1); // more than 3 s since it was answered
    QVERIFY(stand.coordinator().offers().isEmpty());
}

void TestCoordinatorOffers::vanishedOfferEndsAndLeaves()
{
    IncomingStand stand;
    stand.coordinator().receiveCalls(calls({offered(kA)}));
    // The call is missing from the new snapshot. Its offer is marked ended and falls silent, but
    // stays visible for a while, by the same rule as an answered one: still there after three
    // ticks, gone after the fourth.
    stand.coordinator().receiveCalls({});
    QCOMPARE(phasesOf(stand.coordinator().offers()), QList{Phase::ended});
    QVERIFY(!stand.coordinator().ringer().playing());
    for (int i = 0; i < 3; ++i)
        stand.tick(1);
    QCOMPARE(phasesOf(stand.coordinator().offers()), QList{Phase::ended});
    stand.tick(1);
    QVERIFY(stand.coordinator().offers().isEmpty());
    // No timer may be left running once the last offer has gone.
    QCOMPARE(stand.fixture.scheduler->pendingCount(), 0);
}

void TestCoordinatorOffers::offerPastItsExpiryLeaves()
{
    // One call expired before it reached this computer, the other expires in five seconds; no
    // further snapshot comes.
    IncomingStand stand;
    // Taken from the fixture's clock, which tick moves; expiry times based on the real clock would
    // not line up with it.
    const QDateTime now = stand.fixture.fixture.clock.now();
    stand.coordinator().receiveCalls(calls({offered(kA, {{u"expires_at"_qs, now.addSecs(-1).toString(Qt::ISODate)}}),
                                            offered(kB, {{u"expires_at"_qs, now.addSecs(5).toString(Qt::ISODate)}})}));
    // The call that expired a second ago is never shown, not even as ended.
    QCOMPARE(stand.coordinator().offers().size(), 1);
    QCOMPARE(stand.coordinator().offers().constFirst().id, kB);
    stand.tick(4);
    QCOMPARE(phasesOf(stand.coordinator().offers()), QList{Phase::ringing});
    // At 4 s the offer still rings; at 5 s, exactly its expiry, it ends. With no new snapshot, a
    // timer has to bring this about.
    stand.tick(1);
    QCOMPARE(phasesOf(stand.coordinator().offers()), QList{Phase::ended});
    QVERIFY(!stand.coordinator().ringer().playing());
    for (int i = 0; i < 4; ++i)
        stand.tick(1);
    QVERIFY(stand.coordinator().offers().isEmpty());
    QCOMPARE(stand.fixture.scheduler->pendingCount(), 0);
}

void TestCoordinatorOffers::ringsForTheOfferNotBeingAnswered()
{
    IncomingStand stand;
    stand.coordinator().receiveCalls(calls({offered(kB), offered(kA)}));
    // The snapshot lists kB first, yet kA comes out first, so the offers do not simply keep the
    // order in which they arrive.
    QCOMPARE(stand.coordinator().offers().at(0).id, kA);
    // Marking kA as being answered leaves kB as the only one to ring for.
    stand.coordinator().setAnswering(kA);
    stand.coordinator().updateRinging();
    QVERIFY(stand.coordinator().ringer().playing());
    QCOMPARE(stand.coordinator().ringingOffer()->id, kB);

    // Now the only offer left is the one being answered, so the ring stops although the offer
    // itself is still there.
    stand.coordinator().receiveCalls(calls({offered(kA)}));
    QVERIFY(!stand.coordinator().ringer().playing());
    QVERIFY(!stand.coordinator().ringingOffer());
}

void TestCoordinatorOffers::callWaitingBeepDuringACall()
{
    IncomingStand stand;
    // The user is talking in this call, so a new offer only beeps.
    stand.coordinator().setCalls({activeCall(kB, false)});
    stand.coordinator().receiveCalls(calls({offered(kA)}));
    QVERIFY(!stand.coordinator().ringer().playing());
    QVERIFY(stand.coordinator().ringer().isBeeping());

    stand.coordinator().setCalls({activeCall(kB, true)});
    // With the call on hold, the beep must give way to a full ring. The two are never on together
    // here.
    stand.coordinator().updateRinging();
    QVERIFY(stand.coordinator().ringer().playing());
    QVERIFY(!stand.coordinator().ringer().isBeeping());

    stand.coordinator().receiveCalls({});
    QVERIFY(!stand.coordinator().ringer().playing() && !stand.coordinator().ringer().isBeeping());
}

void TestCoordinatorOffers::quietAndBlockedCallsNeverRing()
{
    IncomingStand stand;
    // While the call kB is placed, the ring kA belongs to it and must not appear as an offer. The
    // takes fill the same map from the rings in the server's answer.
    stand.coordinator().lifecycle().setQuietRings({{kB, {kA}}});
    stand.coordinator().receiveCalls(calls({offered(kA)}));
    QVERIFY(stand.coordinator().offers().isEmpty());

    stand.coordinator().lifecycle().setQuietRings({});
    // Works through the last snapshot again, so the offer appears without a new one once the quiet
    // ring is lifted.
    stand.coordinator().offerPart().reconcileOffers();
    QCOMPARE(phasesOf(stand.coordinator().offers()), QList{Phase::ringing});

    // A required update ends what rings, and nothing rings after it.
    stand.fixture.update.apply({.strength = AppUpdate::Strength::required});
    stand.coordinator().offerPart().reconcileOffers();
    // The ringing offer ends like one that has vanished, and leaves after the same four ticks,
    // instead of disappearing at once.
    QCOMPARE(phasesOf(stand.coordinator().offers()), QList{Phase::ended});
    QVERIFY(!stand.coordinator().ringer().playing());
    for (int i = 0; i < 4; ++i)
        stand.tick(1);
    QVERIFY(stand.coordinator().offers().isEmpty());
}

// The server says this computer accepted the call, but the coordinator holds no such call. It
// hangs the call up, once for each run of the loop however often the snapshot repeats it.
void TestCoordinatorOffers::hangsUpAcceptedCallsItDoesNotHold()
{
    IncomingStand stand;
    stand.server().route("POST", u"calls/"_qs + kA + u"/hangup"_qs, StubResponse::data(QJsonObject{}));
    QVERIFY(stand.attach(stand.start()));
    const QJsonObject accepted = offered(kA, {{u"accepted_here"_qs, true}, {u"status"_qs, u"active"_qs}});
    // A call that is already ending needs no hang-up, so no request may go out for it.
    const QJsonObject ending = offered(kB, {{u"accepted_here"_qs, true}, {u"status"_qs, u"ending"_qs}});
    stand.coordinator().receiveCalls(calls({accepted, ending}));
    stand.coordinator().receiveCalls(calls({accepted, ending}));
    QTRY_COMPARE(stand.requestsTo("POST", u"calls/"_qs + kA + u"/hangup"_qs).size(), 1);
    // A second hang-up could still be on its way when the first is seen. Waiting until requests
    // settle lets it show up in the count.
    QVERIFY(requestsSettled());
    QCOMPARE(stand.requestsTo("POST", u"calls/"_qs + kA + u"/hangup"_qs).size(), 1);
    QVERIFY(stand.requestsTo("POST", u"calls/"_qs + kB + u"/hangup"_qs).isEmpty());
    QVERIFY(stand.coordinator().offers().isEmpty());

    // A new loop run hangs it up once more.
    stand.coordinator().stopIncoming();
    QVERIFY(stand.attach(stand.start()));
    // The new run starts with an empty list of calls already hung up, which is why the same
    // snapshot leads to a second request.
    QVERIFY(stand.coordinator().offerPart().tornDown().isEmpty());
    stand.coordinator().receiveCalls(calls({accepted}));
    QTRY_COMPARE(stand.requestsTo("POST", u"calls/"_qs + kA + u"/hangup"_qs).size(), 2);
}

void TestCoordinatorOffers::declineHidesTheOfferForGood()
{
    IncomingStand stand;
    stand.setSnapshot({offered(kA)});
    // The delayed answer keeps the reject request open while the next checks run, so the offer has
    // to go at once and not when the server replies.
    stand.server().route("POST", kRejectA, StubResponse::data(QJsonObject{}).withDelay(100));
    QVERIFY(stand.attach(stand.start()));
    QVERIFY(stand.coordinator().ringer().playing());

    stand.coordinator().decline(kA);
    QVERIFY(stand.coordinator().offers().isEmpty());
    QVERIFY(!stand.coordinator().ringer().playing());

    // Never offered again, whatever the server says.
    stand.coordinator().receiveCalls(calls({offered(kA)}));
    QVERIFY(stand.coordinator().offers().isEmpty());
}

// No loop was started, so there is no client to send the decline with. It is still written to the
// settings, and the ring moves from kA to kB.
void TestCoordinatorOffers::declineWithoutAClientOnlyRemembers()
{
    IncomingStand stand;
    stand.coordinator().receiveCalls(calls({offered(kA), offered(kB)}));
    stand.coordinator().declineRinging();
    QCOMPARE(phasesOf(stand.coordinator().offers()), QList{Phase::ringing});
    QCOMPARE(stand.coordinator().offers().first().id, kB);
    QVERIFY(stand.coordinator().ringer().playing()); // moves on to the next ringing offer
    QCOMPARE(QSettings().value(u"callingDeclining"_qs).toMap().value(u"call_id"_qs).toString(), kA);
    // Settling first makes the empty request list mean that nothing was sent, not that it was sent
    // too late to be seen.
    QVERIFY(requestsSettled());
    QVERIFY(stand.server().requests().isEmpty());
}

// claimAnswer is static and uses the client it is given, so no loop is needed. A good answer
// becomes a call record, an incomplete one a ValidationError and a refused one an APIError.
void TestCoordinatorOffers::claimAnswer()
{
    IncomingStand stand;
    const QString path = u"calls/"_qs + kA + u"/answer"_qs;
    const APIClient client(ServerAddress::parse(stand.record().server, true), u"device-credential"_qs);
    stand.server().route("POST", path, StubResponse::data(offered(kA, {{u"accepted_here"_qs, true}})));
    const MobileCall claimed = await(MacCallCoordinator::claimAnswer(client, QUuid::fromString(kA)));
    QVERIFY(claimed.accepted_here);
    QCOMPARE(stand.requestsTo("POST", path).first().header("Authorization"), QByteArray("Bearer device-credential"));

    // A record with only an id must be refused, not filled up with defaults that would pass for an
    // accepted call.
    stand.server().route("POST", path, StubResponse::data(QJsonObject{{u"id"_qs, kA}}));
    try {
        await(MacCallCoordinator::claimAnswer(client, QUuid::fromString(kA)));
        // Reached only if the claim returns normally, so the test cannot pass without the
        // exception.
        QFAIL("an unreadable call record was taken");
    } catch (const ValidationError &error) {
        QCOMPARE(error.message(),
                 u"The server returned data this app could not read. Please update the app or contact support."_qs);
    }

    stand.server().route("POST", path, StubResponse::json(410, QJsonObject{}));
    QVERIFY_THROWS_EXCEPTION(APIError, await(MacCallCoordinator::claimAnswer(client, QUuid::fromString(kA))));
}

void TestCoordinatorOffers::ringingOfferSkipsTheOneBeingAnswered()
{
    IncomingStand stand;
    QVERIFY(!stand.coordinator().ringingOffer());
    stand.coordinator().receiveCalls(calls({offered(kA), offered(kB, {{u"claimed_elsewhere"_qs, true}})}));
    QCOMPARE(stand.coordinator().ringingOffer()->id, kA);
    // Being answered hides an offer from ringingOffer without removing it, so clearing the mark
    // brings the same offer back.
    stand.coordinator().setAnswering(kA);
    QVERIFY(!stand.coordinator().ringingOffer());
    stand.coordinator().clearAnswering();
    QCOMPARE(stand.coordinator().ringingOffer()->id, kA);
}

void TestCoordinatorOffers::answerRingingAnswersTheRingingOffer()
{
    IncomingStand stand;
    stand.coordinator().registration().setDevice(stand.record());
    const QString callA = u"calls/"_qs + kA;
    // The 404 says the call is gone, so answering ends right after its first request and the test
    // needs no media connection.
    stand.server().route("GET", callA, StubResponse::json(404, QJsonObject{}));
    // Only kA can be answered: kB is claimed elsewhere and so is not ringing, although the
    // snapshot lists it first.
    stand.coordinator().receiveCalls(calls({offered(kB, {{u"claimed_elsewhere"_qs, true}}), offered(kA)}));

    // A call that cannot be held keeps the offer from being answered.
    CallState::Dialing dialing;
    // This call is still dialling, so there is nothing to hold yet. Answering must stop before its
    // first request.
    dialing.callId = kB;
    dialing.to = u"+15551230000"_qs;
    CallState state;
    state = dialing;
    stand.coordinator().setCalls({CallEntry{
        .id = kB, .state = state, .party = {}, .muted = false, .heldAt = {}, .consultFor = {}, .callerHears = {}}});
    stand.coordinator().answerRinging();
    QVERIFY(requestsSettled());
    QVERIFY(stand.requestsTo("GET", callA).isEmpty());

    // Without a call it is answered at once: answering starts by asking whether it still rings.
    stand.coordinator().setCalls({});
    stand.coordinator().answerRinging();
    QTRY_COMPARE(stand.requestsTo("GET", callA).size(), 1);
    // A failed answer has to clear the mark, or the offer would stay hidden from ringingOffer.
    QTRY_VERIFY(!stand.coordinator().answering());
}

OSTRANE_TEST_MAIN(TestCoordinatorOffers)
#include "tst_CoordinatorOffers.moc"
