/*
 * Checks the pass that turns a snapshot of the server's calls into the incoming offers to show,
 * and the stored mark of a decline. A pass also takes the memory of the pass before, the
 * exclusions, a name lookup and the time. Passes hands each pass's memory to the next, so the runs
 * within a test build on one another and their times must not go backwards. Time is given as
 * milliseconds after kStart, so the limit of three seconds is tested to the millisecond without
 * waiting.
 */
#include "OfferIds.h"
#include "coordinator/offers/DeclineMark.h"
#include "coordinator/offers/OfferReconciliation.h"
#include "support/TestRegistry.h"

#include <QSettings>
#include <QTest>

using namespace ostrane;
using namespace ostrane::coordinator;
using ostrane::test::kA;
using ostrane::test::kB;
using ostrane::test::phasesOf;
using Phase = CallBarWords::IncomingPhase;

namespace {

MobileCall inbound(const QString &id, MobileCallStatus status = MobileCallStatus::ringing)
{
    MobileCall call;
    // Parsing into a QUuid drops the case of the text, so kA and its lower-case form give the same
    // call.
    call.id = QUuid::fromString(id);
    call.direction = u"inbound"_qs;
    call.status = status;
    call.line_id = u"L1"_qs;
    call.from_number = u"+14805550123"_qs;
    call.from_label = u"WIRELESS CALLER"_qs;
    return call;
}

MobileCall claimedElsewhere(const QString &id, MobileCallStatus status, bool answered)
{
    MobileCall call = inbound(id, status);
    // Status and answered_at are set independently, so a row can check that either of them alone
    // means answered.
    call.claimed_elsewhere = true;
    if (answered)
        call.answered_at = u"2030-01-01T12:00:00Z"_qs;
    return call;
}

const QDateTime kStart(QDate(2030, 1, 1), QTime(12, 0), Qt::UTC);

/// One reconciliation with its own memory, as the coordinator runs them one after another.
struct Passes {
    QHash<QString, RememberedOffer> memory;
    OfferExclusions exclusions;
    // Left unset, offers take their name from from_label, as buildsOffersSortedById shows.
    OfferReconciliation::NameLookup names;

    QList<Offer> run(const QList<MobileCall> &snapshot, qint64 atMilliseconds)
    {
        OfferPass pass =
            OfferReconciliation::reconcile(snapshot, memory, exclusions, names, kStart.addMSecs(atMilliseconds));
        // Replaces the old memory instead of merging into it, so an offer the pass has dropped is
        // really forgotten.
        memory = pass.memory;
        return pass.offers;
    }
};

} // namespace

class TestOfferReconciliation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void phaseOfCall_data();
    void phaseOfCall();
    void buildsOffersSortedById();
    void namesTheCaller();
    void leavesOutWhatMayNotRing_data();
    void leavesOutWhatMayNotRing();
    void answeredElsewhereSettles();
    void vanishedOfferEndsAndSettles();
    void answeredElsewhereThatLeavesIsNotShownAsEnded();
    void endedOfferStaysWhileListed();
    void declinedAndLiveAreForgotten();
    void declineMark();
};

void TestOfferReconciliation::phaseOfCall_data()
{
    QTest::addColumn<MobileCall>("call");
    QTest::addColumn<Phase>("phase");
    QTest::newRow("ringing") << inbound(kA) << Phase::ringing;
    // Without a claim, an active call is no longer an offer to this computer and reads as ended.
    QTest::newRow("not claimed, active") << inbound(kA, MobileCallStatus::active) << Phase::ended;
    QTest::newRow("claimed, ringing") << claimedElsewhere(kA, MobileCallStatus::ringing, false)
                                      << Phase::connectingElsewhere;
    QTest::newRow("claimed, answered") << claimedElsewhere(kA, MobileCallStatus::ringing, true)
                                       << Phase::answeredElsewhere;
    // The active status is enough for answered, even though answered_at is missing.
    QTest::newRow("claimed, active") << claimedElsewhere(kA, MobileCallStatus::active, false)
                                     << Phase::answeredElsewhere;
    // The claim is weighed before the status: an ended call that was claimed but not answered
    // still reads as connecting elsewhere.
    QTest::newRow("claimed, ended") << claimedElsewhere(kA, MobileCallStatus::ended, false)
                                    << Phase::connectingElsewhere;
    MobileCall unclaimed = inbound(kA);
    unclaimed.claimed_elsewhere = false;
    QTest::newRow("claim false, ringing") << unclaimed << Phase::ringing;
    QTest::newRow("failed") << inbound(kA, MobileCallStatus::failed) << Phase::ended;
}

void TestOfferReconciliation::phaseOfCall()
{
    QFETCH(MobileCall, call);
    QFETCH(Phase, phase);
    QCOMPARE(OfferReconciliation::phaseOf(call), phase);
}

void TestOfferReconciliation::buildsOffersSortedById()
{
    Passes passes;
    // The snapshot has kB first and kA in lower case. The offers must come out with kA first and
    // its id in upper case.
    const QList<Offer> offers = passes.run({inbound(kB), inbound(kA.toLower())}, 0);
    QCOMPARE(offers.size(), 2);
    QCOMPARE(offers.at(0), (Offer{kA, u"+14805550123"_qs, u"WIRELESS CALLER"_qs, u"L1"_qs, Phase::ringing}));
    QCOMPARE(offers.at(1).id, kB);
    QCOMPARE(passes.memory.value(kA).since, kStart);

    // The same snapshot again: same offers, the phase's start stays.
    QCOMPARE(passes.run({inbound(kB), inbound(kA)}, 1500), offers);
    QCOMPARE(passes.memory.value(kA).since, kStart);

    // A new phase starts a new time.
    passes.run({inbound(kB), claimedElsewhere(kA, MobileCallStatus::ringing, false)}, 2000);
    // The start moves for kA, whose phase changed, and stays for kB. The three-second limit counts
    // from this start, so resetting it on each pass would keep an offer on screen.
    QCOMPARE(passes.memory.value(kA).since, kStart.addMSecs(2000));
    QCOMPARE(passes.memory.value(kB).since, kStart);
}

void TestOfferReconciliation::namesTheCaller()
{
    Passes passes;
    // Gives three kinds of answer: a name, a contact with an empty name, and no contact.
    passes.names = [](const QString &number) -> std::optional<QString> {
        if (number == u"+14805550123")
            return u"Ann Lee"_qs;
        return number == u"+15550000000" ? std::optional(QString()) : std::nullopt;
    };
    MobileCall unknown = inbound(kB);
    unknown.from_number = u"+16025550000"_qs;
    MobileCall blankContact = inbound(u"0C000000-0000-4000-8000-000000000003"_qs);
    blankContact.from_number = u"+15550000000"_qs;
    blankContact.from_label.reset();
    // Ids ascend in this order, so the sorted offers have the same indexes as the calls.
    const QList<Offer> offers = passes.run({inbound(kA), unknown, blankContact}, 0);
    QCOMPARE(offers.at(0).name, u"Ann Lee"_qs);
    QCOMPARE(offers.at(1).name, u"WIRELESS CALLER"_qs);
    // The contact's name is empty and there is no label either, so the offer has no name, not an
    // empty one.
    QCOMPARE(offers.at(2).name, std::nullopt);
}

void TestOfferReconciliation::leavesOutWhatMayNotRing_data()
{
    QTest::addColumn<MobileCall>("call");
    QTest::addColumn<OfferExclusions>("exclusions");
    MobileCall outbound = inbound(kA);
    outbound.direction = u"outbound"_qs;
    MobileCall declinedThere = inbound(kA);
    declinedThere.declined_here = true;
    MobileCall acceptedHere = inbound(kA);
    acceptedHere.accepted_here = true;
    // Each row has a single cause for leaving the call out, so no cause can hide that another has
    // stopped working.
    QTest::newRow("outbound") << outbound << OfferExclusions{};
    QTest::newRow("declined, the server says") << declinedThere << OfferExclusions{};
    QTest::newRow("accepted here") << acceptedHere << OfferExclusions{};
    QTest::newRow("declined here") << inbound(kA) << OfferExclusions{.declined = {kA}};
    QTest::newRow("live here") << inbound(kA) << OfferExclusions{.live = {kA}};
    QTest::newRow("kept quiet") << inbound(kA) << OfferExclusions{.quiet = {kA}};
    QTest::newRow("update required") << inbound(kA) << OfferExclusions{.updateRequired = true};
}

void TestOfferReconciliation::leavesOutWhatMayNotRing()
{
    QFETCH(MobileCall, call);
    QFETCH(OfferExclusions, exclusions);
    Passes passes;
    passes.exclusions = exclusions;
    QVERIFY(passes.run({call}, 0).isEmpty());
    // Leaving the call out of the memory matters as well: a remembered offer would turn up as
    // ended on a later pass.
    QVERIFY(passes.memory.isEmpty());
}

void TestOfferReconciliation::answeredElsewhereSettles()
{
    Passes passes;
    passes.run({inbound(kA)}, 0);
    const QList<MobileCall> answered{claimedElsewhere(kA, MobileCallStatus::active, false)};
    QCOMPARE(phasesOf(passes.run(answered, 1000)), QList{Phase::answeredElsewhere});
    QCOMPARE(phasesOf(passes.run(answered, 4000)), QList{Phase::answeredElsewhere}); // exactly 3 s: still shown
    QVERIFY(passes.run(answered, 4001).isEmpty());
    // The call is still listed. Forgetting it would make the next pass see a new phase with a new
    // start and show it for another three seconds.
    QCOMPARE(passes.memory.value(kA).offer.phase, Phase::answeredElsewhere); // remembered all the same
}

void TestOfferReconciliation::vanishedOfferEndsAndSettles()
{
    Passes passes;
    passes.run({inbound(kA), inbound(kB)}, 0);
    QCOMPARE(passes.run({inbound(kB)}, 500),
             (QList{Offer{kA, u"+14805550123"_qs, u"WIRELESS CALLER"_qs, u"L1"_qs, Phase::ended},
                    Offer{kB, u"+14805550123"_qs, u"WIRELESS CALLER"_qs, u"L1"_qs, Phase::ringing}}));
    // The end dates from the pass that missed the call, at 500 ms. It is shown up to and including
    // 3500 and is gone at 3501, this time from the memory too, as the call is no longer listed.
    QCOMPARE(passes.memory.value(kA).since, kStart.addMSecs(500));
    QCOMPARE(phasesOf(passes.run({inbound(kB)}, 3500)), (QList{Phase::ended, Phase::ringing}));
    QCOMPARE(phasesOf(passes.run({inbound(kB)}, 3501)), QList{Phase::ringing});
    QVERIFY(!passes.memory.contains(kA));

    // A required update ends what rang the same way.
    passes.exclusions.updateRequired = true;
    // kB is still listed and ringing, but the exclusion makes it end at 4000, so it is gone at
    // 7001.
    QCOMPARE(phasesOf(passes.run({inbound(kB)}, 4000)), QList{Phase::ended});
    QVERIFY(passes.run({inbound(kB)}, 7001).isEmpty());
    QVERIFY(passes.memory.isEmpty());
}

void TestOfferReconciliation::answeredElsewhereThatLeavesIsNotShownAsEnded()
{
    Passes passes;
    passes.run({claimedElsewhere(kA, MobileCallStatus::active, false)}, 0);
    // On the pass where the call leaves, nothing is shown, although the memory already holds it as
    // ended since 1000.
    QVERIFY(passes.run({}, 1000).isEmpty());
    QCOMPARE(passes.memory.value(kA).offer.phase, Phase::ended);
    // Within its 3 s it is shown as ended on later passes, like any other.
    QCOMPARE(phasesOf(passes.run({}, 2000)), QList{Phase::ended});
    QVERIFY(passes.run({}, 4001).isEmpty());
    QVERIFY(passes.memory.isEmpty());
}

void TestOfferReconciliation::endedOfferStaysWhileListed()
{
    Passes passes;
    const QList<MobileCall> ended{inbound(kA, MobileCallStatus::ended)};
    QCOMPARE(phasesOf(passes.run(ended, 0)), QList{Phase::ended});
    // A minute later it is still shown. The limit of three seconds applies to an ended offer once
    // its call has left the list, not while it is listed.
    QCOMPARE(phasesOf(passes.run(ended, 60000)), QList{Phase::ended});
}

void TestOfferReconciliation::declinedAndLiveAreForgotten()
{
    Passes passes;
    passes.run({inbound(kA), inbound(kB)}, 0);
    passes.exclusions.declined = {kA};
    passes.exclusions.live = {kB};
    // Both offers rang before, yet neither is shown as ended: the user has declined one and is on
    // the other, so there is nothing to tell. Compare vanishedOfferEndsAndSettles.
    QVERIFY(passes.run({inbound(kA), inbound(kB)}, 100).isEmpty());
    QVERIFY(passes.memory.isEmpty());
}

void TestOfferReconciliation::declineMark()
{
    QSettings settings;
    // QSettings outlive the process, so a mark left by an earlier run has to go first.
    settings.clear();
    QCOMPARE(DeclineMark::read(settings, 1000), std::nullopt);

    DeclineMark::remember(settings, kA, 1000);
    // The mark holds for 200 seconds: set at 1000, it reads until just before 1200. At 1200 itself
    // it has expired.
    QCOMPARE(settings.value(u"callingDeclining"_qs).toMap().value(u"until"_qs).toDouble(), 1200.0);
    QCOMPARE(DeclineMark::read(settings, 1199.5), kA);
    // Expired: ignored, and left where it is.
    QCOMPARE(DeclineMark::read(settings, 1200), std::nullopt);
    QVERIFY(settings.contains(u"callingDeclining"_qs));

    // A newer decline takes its place.
    DeclineMark::remember(settings, kB, 1300);
    // There is one key for the mark, so remembering kB replaces kA.
    QCOMPARE(DeclineMark::read(settings, 1300), kB);
    DeclineMark::remove(settings);
    QVERIFY(!settings.contains(u"callingDeclining"_qs));

    // Marks that are not what this program writes.
    settings.setValue(u"callingDeclining"_qs, u"0A000000"_qs);
    QCOMPARE(DeclineMark::read(settings, 0), std::nullopt);
    // The reads below are at time 0, well before 5000, so a rejected mark is rejected for its
    // types and not for its age. Here the id is a number.
    settings.setValue(u"callingDeclining"_qs, QVariantMap{{u"call_id"_qs, 7}, {u"until"_qs, 5000.0}});
    QCOMPARE(DeclineMark::read(settings, 0), std::nullopt);
    // QVariant could convert the text "5000" to a number, but a time stored as text is refused.
    settings.setValue(u"callingDeclining"_qs, QVariantMap{{u"call_id"_qs, kA}, {u"until"_qs, u"5000"_qs}});
    QCOMPARE(DeclineMark::read(settings, 0), std::nullopt);
    // A whole number is accepted as the time, just as the double that remember writes.
    settings.setValue(u"callingDeclining"_qs, QVariantMap{{u"call_id"_qs, kA}, {u"until"_qs, 5000}});
    QCOMPARE(DeclineMark::read(settings, 0), kA);
}

OSTRANE_TEST_MAIN(TestOfferReconciliation)
#include "tst_OfferReconciliation.moc"
