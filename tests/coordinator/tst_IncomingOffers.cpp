/*
 * Feeds snapshots of calls to the offers part and checks what it shows, remembers and sends. Time
 * moves only through the stand's clock and tick(), so settling can be tested to the second, while
 * requests run against a stub server and are waited for. A decline leaves two traces, a reject
 * request and a mark in the settings, and the later tests follow how each snapshot reconciles
 * them. Those settings outlive a single stand, so they are cleared before every test.
 */
#include "OfferIds.h"
#include "coordinator/offers/DeclineMark.h"
#include "coordinator/offers/IncomingOffers.h"

#include "support/RequestsSettled.h"
#include "support/TestRegistry.h"
#include "support/coordinator/OfferedCalls.h"
#include "support/coordinator/OffersStand.h"

#include <QSettings>
#include <QTest>

using namespace ostrane;
using namespace ostrane::test;
using Phase = CallBarWords::IncomingPhase;

/// The offers part on its own: what it remembers of each offer, the settling timer, the calls it
/// hangs up, and its declines as they reach the server and the settings.
class TestIncomingOffers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { QSettings().clear(); }
    void remembersWhenAnOfferWasFirstSeen();
    void answeredElsewhereSettlesAndIsRemembered();
    void vanishedOfferSettlesAndIsForgotten();
    void hangsUpAcceptedCallsItDoesNotHoldOnce();
    void declineIsRememberedUntilTheRejectIsIn();
    void declineWithoutAClientSendsNothing();
    void declineMarkIsFollowedUp_data();
    void declineMarkIsFollowedUp();
    void failedRejectIsSentAgainBySnapshots();
};

void TestIncomingOffers::remembersWhenAnOfferWasFirstSeen()
{
    OffersStand stand;
    stand.offers->receiveCalls(calls({offered(kA)}));
    QCOMPARE(stand.offers->memory().value(kA).since, stand.fixture.clock.now());

    stand.tick(1);
    stand.offers->receiveCalls(calls({offered(kA)}));
    // The clock has moved on by a second, so the first sighting now lies one second back: a
    // repeated snapshot does not stamp the offer again.
    QCOMPARE(stand.offers->memory().value(kA).since, stand.fixture.clock.now().addSecs(-1));
}

void TestIncomingOffers::answeredElsewhereSettlesAndIsRemembered()
{
    OffersStand stand;
    stand.offers->receiveCalls(calls({offered(kA)}));
    stand.tick(1);
    stand.offers->receiveCalls(calls({offered(kA, {{u"claimed_elsewhere"_qs, true}})}));
    QCOMPARE(phasesOf(stand.offers->offers()), QList{Phase::connectingElsewhere});
    // Claimed but not yet active is still in progress, so nothing counts down yet.
    QVERIFY(!stand.offers->settling());

    stand.tick(1);
    const QDateTime answered = stand.fixture.clock.now();
    stand.offers->receiveCalls(calls({offered(kA, {{u"claimed_elsewhere"_qs, true}, {u"status"_qs, u"active"_qs}})}));
    // Being answered restarts the time: since moves from the first sighting, two seconds ago, to
    // now. Without this the three seconds of settling would already be partly used up.
    QCOMPARE(stand.offers->memory().value(kA).since, answered);
    QVERIFY(stand.offers->settling());

    for (int i = 0; i < 4; ++i)
        stand.tick(1); // more than 3 s since it was answered
    QVERIFY(stand.offers->offers().isEmpty());
    // The last snapshot still lists the call, so it stays in memory after it has left the display.
    // Otherwise the next snapshot would bring it up as new.
    QVERIFY(stand.offers->memory().contains(kA));
    QVERIFY(!stand.offers->settling());
}

void TestIncomingOffers::vanishedOfferSettlesAndIsForgotten()
{
    OffersStand stand;
    stand.offers->receiveCalls(calls({offered(kA)}));
    // An empty snapshot stands for a call that has vanished: it shows as ended for a while and is
    // then forgotten completely, as nothing lists it any more.
    stand.offers->receiveCalls({});
    QCOMPARE(phasesOf(stand.offers->offers()), QList{Phase::ended});
    QVERIFY(stand.offers->settling());
    for (int i = 0; i < 4; ++i)
        stand.tick(1);
    QVERIFY(stand.offers->offers().isEmpty());
    QVERIFY(stand.offers->memory().isEmpty());
    QVERIFY(!stand.offers->settling());
    // The settling timer must not go on running once nothing is left to settle.
    QCOMPARE(stand.scheduler.pendingCount(), 0);
}

void TestIncomingOffers::hangsUpAcceptedCallsItDoesNotHoldOnce()
{
    OffersStand stand;
    const QString hangUpA = u"calls/"_qs + kA + u"/hangup"_qs;
    stand.server().route("POST", hangUpA, StubResponse::data(QJsonObject{}));
    stand.context->loopClient = stand.loopClient();
    const QJsonObject accepted = offered(kA, {{u"accepted_here"_qs, true}, {u"status"_qs, u"active"_qs}});
    // This call is ending by itself, so it needs no hang-up and does not enter tornDown().
    const QJsonObject ending = offered(kB, {{u"accepted_here"_qs, true}, {u"status"_qs, u"ending"_qs}});
    stand.offers->receiveCalls(calls({accepted, ending}));
    // The same snapshot arrives again before the first hang-up can be answered. Remembering the
    // torn-down id is what keeps it at one request.
    stand.offers->receiveCalls(calls({accepted, ending}));
    QTRY_COMPARE(stand.requestsTo("POST", hangUpA).size(), 1);
    // The wait above ends with the first request; a second one could still follow, so the count is
    // checked again once everything has settled.
    QVERIFY(requestsSettled());
    QCOMPARE(stand.requestsTo("POST", hangUpA).size(), 1);
    QCOMPARE(stand.offers->tornDown(), QSet<QString>{kA});
}

void TestIncomingOffers::declineIsRememberedUntilTheRejectIsIn()
{
    OffersStand stand;
    // The delay keeps the reject in flight while the second decline comes in.
    stand.server().route("POST", kRejectA, StubResponse::data(QJsonObject{}).withDelay(100));
    stand.context->loopClient = stand.loopClient();
    stand.offers->receiveCalls(calls({offered(kA)}));

    stand.offers->decline(kA);
    QCOMPARE(stand.offers->declined(), QSet<QString>{kA});
    QCOMPARE(stand.offers->declining(), kA);
    const QVariantMap mark = QSettings().value(u"callingDeclining"_qs).toMap();
    QCOMPARE(mark.value(u"call_id"_qs).toString(), kA);
    // A mark holds for 200 seconds from the decline, which gives the follow-up after a restart a
    // limit.
    QCOMPARE(mark.value(u"until"_qs).toDouble(), secondsOf(stand.fixture.clock.now()) + 200);

    stand.offers->decline(kA); // its reject is on the way: no second one
    QTRY_VERIFY(!stand.offers->declining());
    const auto rejects = stand.requestsTo("POST", kRejectA);
    QCOMPARE(rejects.size(), 1);
    QCOMPARE(rejects.first().header("Authorization"), QByteArray("Bearer device-credential"));
    QVERIFY(rejects.first().body.isEmpty());
    // The mark goes only when the server has taken the reject, so a crash or a failure before that
    // leaves it for a later snapshot.
    QVERIFY(!QSettings().contains(u"callingDeclining"_qs));
}

void TestIncomingOffers::declineWithoutAClientSendsNothing()
{
    OffersStand stand;
    stand.offers->receiveCalls(calls({offered(kA), offered(kB)}));
    // Neither a loop client nor a registration is set, so there is nothing to send the reject
    // with, and declining() must not stay occupied by it.
    stand.offers->decline(kA);
    QVERIFY(!stand.offers->declining());
    QVERIFY(requestsSettled());
    QVERIFY(stand.server().requests().isEmpty());
}

void TestIncomingOffers::declineMarkIsFollowedUp_data()
{
    QTest::addColumn<QJsonArray>("snapshot");
    QTest::addColumn<QString>("marked");
    QTest::addColumn<int>("rejects");
    QTest::addColumn<bool>("markStays");
    QTest::newRow("still offered: rejected again") << QJsonArray{offered(kA)} << kA << 1 << false;
    QTest::newRow("declined there") << QJsonArray{offered(kA, {{u"declined_here"_qs, true}})} << kA << 0 << false;
    QTest::newRow("gone") << QJsonArray{offered(kB)} << kA << 0 << false;
    // An accepted call must not be rejected on the strength of an old mark, and the mark stays.
    // The status is ending so that no hang-up is sent either, which would upset the request count.
    QTest::newRow("accepted here") << QJsonArray{offered(kA,
                                                         {{u"accepted_here"_qs, true}, {u"status"_qs, u"ending"_qs}})}
                                   << kA << 0 << true;
    // The id would become part of the request path, so a mark that does not hold a call id is
    // dropped without a request.
    QTest::newRow("mark names a call that is not a call id") << QJsonArray{} << u"../../me"_qs << 0 << false;
}

void TestIncomingOffers::declineMarkIsFollowedUp()
{
    QFETCH(QJsonArray, snapshot);
    QFETCH(QString, marked);
    QFETCH(int, rejects);
    QFETCH(bool, markStays);
    OffersStand stand;
    stand.server().route("POST", kRejectA, StubResponse::data(QJsonObject{}));
    // Declined within the last 200 s, before this run.
    {
        QSettings settings;
        // Declined 150 seconds ago, the mark has 50 of its 200 seconds left and still counts.
        coordinator::DeclineMark::remember(settings, marked, secondsOf(stand.fixture.clock.now()) - 150);
    }
    // The client and the mark are in place before the snapshot, because it is receiveCalls() that
    // follows the mark up.
    stand.context->loopClient = stand.loopClient();
    stand.offers->receiveCalls(calls(snapshot));
    QTRY_COMPARE(stand.requestsTo("POST", kRejectA).size(), rejects);
    QTRY_VERIFY(!stand.offers->declining());
    QCOMPARE(QSettings().contains(u"callingDeclining"_qs), markStays);
    // Counts requests of every kind under calls/, so a hang-up or a reject for another id would
    // show as well.
    qsizetype callRequests = 0;
    for (const RecordedRequest &request : stand.server().requests())
        callRequests += request.path.startsWith(u"calls/") ? 1 : 0;
    QCOMPARE(callRequests, rejects);
}

void TestIncomingOffers::failedRejectIsSentAgainBySnapshots()
{
    OffersStand stand;
    // The failure ends the attempt but not the decline: declining() is freed for the next try,
    // while the mark stays.
    stand.server().route("POST", kRejectA, StubResponse::json(500, QJsonObject{}));
    // No loop: the reject goes with a client made from the registration.
    CallingDeviceRecord record;
    record.server = stand.fixture.serverText();
    record.credential = QString::fromLatin1(OffersStand::kCredential);
    stand.context->registration = record;
    stand.offers->receiveCalls(calls({offered(kA)}));
    stand.offers->decline(kA);
    QTRY_VERIFY(!stand.offers->declining());
    QVERIFY(QSettings().contains(u"callingDeclining"_qs));

    // The next snapshot that still offers the call sends it again.
    stand.server().route("POST", kRejectA, StubResponse::data(QJsonObject{}).withDelay(50));
    stand.offers->receiveCalls(calls({offered(kA)}));
    QTRY_COMPARE(stand.requestsTo("POST", kRejectA).size(), 2);
    QTRY_VERIFY(!QSettings().contains(u"callingDeclining"_qs));

    // A successful reject of this call leaves the mark of another call alone.
    stand.offers->sendReject(kA);
    {
        QSettings settings;
        // Written while the reject for kA is still waiting for its delayed answer. On success the
        // mark is removed only if it names the same call.
        coordinator::DeclineMark::remember(settings, kB, secondsOf(stand.fixture.clock.now()));
    }
    QTRY_COMPARE(stand.requestsTo("POST", kRejectA).size(), 3);
    QTRY_VERIFY(!stand.offers->declining());
    QCOMPARE(QSettings().value(u"callingDeclining"_qs).toMap().value(u"call_id"_qs).toString(), kB);

    // An expired mark is ignored and left where it is.
    {
        QSettings settings;
        // The mark then ends exactly now: 200 seconds ago plus 200. The limit itself already
        // counts as expired, so the count stays at three.
        coordinator::DeclineMark::remember(settings, kA, secondsOf(stand.fixture.clock.now()) - 200);
    }
    stand.offers->receiveCalls(calls({offered(kA)}));
    QVERIFY(requestsSettled());
    QCOMPARE(stand.requestsTo("POST", kRejectA).size(), 3);
    QVERIFY(QSettings().contains(u"callingDeclining"_qs));
}

OSTRANE_TEST_MAIN(TestIncomingOffers)
#include "tst_IncomingOffers.moc"
