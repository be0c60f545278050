/*
 * Checks how IncomingOffers finds the company number behind a ringing offer: it reads the company
 * numbers and the active calls from a stub server, finds the active call that carries the offer's
 * id and looks up its dialed number. Answers have to be routed before receiveCalls or tick starts
 * the round that reads them. Replies come in through the event loop, so results are awaited with
 * QTRY_COMPARE, and requestsSettled comes before checks that something did not happen. Retries
 * wait on the stand's scheduler, which the tests move with tick.
 */
#include "OfferIds.h"
#include "coordinator/offers/IncomingOffers.h"

#include "support/RequestsSettled.h"
#include "support/TestRegistry.h"
#include "support/coordinator/OfferedCalls.h"
#include "support/coordinator/OffersStand.h"

#include <QTest>

using namespace ostrane;
using namespace ostrane::test;

namespace {

const QString kNumbers = u"tenants/t1/numbers"_qs;
const QString kActiveCalls = u"tenants/t1/active-calls"_qs;

/// The offer kA with no expiry the app can read, so that the only timers are the lookups'.
QJsonObject ringingWithoutExpiry()
{
    return offered(kA, {{u"expires_at"_qs, QString()}});
}

QJsonObject companyNumber(const QString &number, const QJsonValue &friendlyName)
{
    // An undefined friendlyName leaves the key out of the record, whereas a JSON null would be
    // sent as null. The "no friendly name" row relies on the key being absent.
    QJsonObject record{{u"id"_qs, number},
                       {u"number"_qs, number},
                       {u"cnam"_qs, u"ACME"_qs},
                       {u"follow_company_routing"_qs, true},
                       {u"fax_mode"_qs, u"off"_qs}};
    if (!friendlyName.isUndefined())
        record.insert(u"friendly_name"_qs, friendlyName);
    return record;
}

QJsonObject person(const QString &name, const QJsonValue &endpointCall)
{
    // endpoint_call can take three shapes here: left out for undefined, null for a JSON null, or
    // the id of an offer. activeCalls uses all three, so the lookup has to cope with people who
    // have no offer.
    QJsonObject leg{
        {u"leg"_qs, u"leg-"_qs + name}, {u"name"_qs, name}, {u"state"_qs, u"ringing"_qs}, {u"listen"_qs, false}};
    if (!endpointCall.isUndefined())
        leg.insert(u"endpoint_call"_qs, endpointCall);
    return leg;
}

/// The account's active calls: a call of someone else first, then the offered call (`offer`),
/// dialed with a country code, spaces and brackets.
StubResponse activeCalls(const QString &dialed = u"+1 (480) 555-0100"_qs, const QString &offer = kA)
{
    // Comes first in the list, so a lookup that simply took the first call would end up with
    // 6025550000 instead of the offer's number.
    const QJsonObject other{{u"id"_qs, u"c1"_qs},
                            {u"direction"_qs, u"inbound"_qs},
                            {u"state"_qs, u"active"_qs},
                            {u"started_at"_qs, u"2030-01-01T11:59:00Z"_qs},
                            {u"dialed"_qs, u"6025550000"_qs},
                            {u"people"_qs, QJsonArray{person(u"Bo"_qs, QJsonValue::Undefined)}}};
    // The offer's id is in lower case and belongs to the second person. A match therefore has to
    // ignore case and look past the first person, whose endpoint_call is null.
    const QJsonObject ours{
        {u"id"_qs, u"c2"_qs},
        {u"direction"_qs, u"inbound"_qs},
        {u"state"_qs, u"ringing"_qs},
        {u"started_at"_qs, u"2030-01-01T12:00:00Z"_qs},
        {u"dialed"_qs, dialed},
        {u"people"_qs, QJsonArray{person(u"Cy"_qs, QJsonValue::Null), person(u"Di"_qs, offer.toLower())}}};
    return StubResponse::data(QJsonObject{{u"live"_qs, true}, {u"calls"_qs, QJsonArray{other, ours}}});
}

/// The id of the nth offer of a storm.
QString stormOffer(int n)
{
    // Pads n with zeros to twelve decimal digits, so 7 gives an id ending in 000000000007, which
    // has the length of a UUID's last group.
    return u"0C000000-0000-4000-8000-%1"_qs.arg(n, 12, 10, QChar(u'0'));
}

struct DialedStand : OffersStand {
    explicit DialedStand(const QJsonObject &user = SessionFixture::user())
    {
        fixture.signIn(u"session-token"_qs, user);
        // Signing in may leave requests of its own. Dropping them lets reads() start at zero and
        // count what the offers cause.
        server().clearRequests();
    }

    qsizetype reads(const QString &path) const { return requestsTo("GET", path).size(); }
};

QJsonObject residentialUser()
{
    QJsonObject user = SessionFixture::user();
    QJsonObject tenant = user.value(u"tenant"_qs).toObject();
    tenant.insert(u"kind"_qs, u"residential"_qs);
    // toObject() returned a copy, so the changed tenant must be put back or the user would stay as
    // it was.
    user.insert(u"tenant"_qs, tenant);
    return user;
}

QJsonObject businessWithoutPhoneSystem()
{
    QJsonObject user = SessionFixture::user();
    QJsonObject tenant = user.value(u"tenant"_qs).toObject();
    // Replaces the whole list of services and leaves the tenant's kind alone, so this account
    // differs from the fixture's user in its services only.
    tenant.insert(u"active_services"_qs, QJsonArray{u"messaging"_qs});
    user.insert(u"tenant"_qs, tenant);
    return user;
}

} // namespace

/// The offers part alone finds which company number a ringing offer was dialed on.
class TestIncomingOffersDialed : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void namesTheDialedCompanyNumber_data();
    void namesTheDialedCompanyNumber();
    void accountsWithoutThePhoneSystemAskNothing_data();
    void accountsWithoutThePhoneSystemAskNothing();
    void retriesUntilFoundWhileRinging();
    void stopsWhenTheOfferStopsRinging();
    void forgetsTheNameWithTheOffer();
    void aStormOfOffersAsksOnceARound();
};

void TestIncomingOffersDialed::namesTheDialedCompanyNumber_data()
{
    QTest::addColumn<QJsonValue>("friendlyName");
    QTest::addColumn<QString>("dialedNumber");
    // An empty optional means that dialed() has no entry for the offer, which is not the same as
    // an entry with an empty name.
    QTest::addColumn<std::optional<QString>>("name");
    QTest::newRow("friendly name") << QJsonValue(u"Sales line"_qs) << u"+1 (480) 555-0100"_qs
                                   << std::optional(u"Sales line"_qs);
    // Without a friendly name the number itself becomes the name: 4805550100 is shown as (480)
    // 555-0100. The record's cnam is not used.
    QTest::newRow("no friendly name") << QJsonValue(QJsonValue::Undefined) << u"+1 (480) 555-0100"_qs
                                      << std::optional(u"(480) 555-0100"_qs);
    // The call is listed, but its 212 number does not match 4805550100, so the lookup ends without
    // a name.
    QTest::newRow("not a company number")
        << QJsonValue(u"Sales line"_qs) << u"+1 212 555 0199"_qs << std::optional<QString>();
}

void TestIncomingOffersDialed::namesTheDialedCompanyNumber()
{
    QFETCH(QJsonValue, friendlyName);
    QFETCH(QString, dialedNumber);
    QFETCH(std::optional<QString>, name);
    DialedStand stand;
    stand.server().route("GET", kNumbers,
                         StubResponse::data(QJsonArray{companyNumber(u"4805550100"_qs, friendlyName)}));
    stand.server().route("GET", kActiveCalls, activeCalls(dialedNumber));
    stand.offers->receiveCalls(calls({ringingWithoutExpiry()}));
    // The lookup is registered within receiveCalls itself, before the event loop has delivered an
    // answer.
    QCOMPARE(stand.offers->dialedLookups(), QSet<QString>{kA});
    QTRY_COMPARE(stand.reads(kActiveCalls), 1);
    // For the row without a name this holds at once, as nothing has been stored yet. Only after
    // requestsSettled does the comparison below prove that no name came.
    QTRY_COMPARE(stand.offers->dialed().contains(kA), name.has_value());
    QVERIFY(requestsSettled()); // the answer of the active calls is in
    QCOMPARE(stand.offers->dialed().value(kA), name.value_or(QString()));
    QCOMPARE(stand.requestsTo("GET", kActiveCalls).first().header("Authorization"), QByteArray("Bearer session-token"));

    // The call was found: no further attempt, also without a name.
    QCOMPARE(stand.scheduler.pendingCount(), 0);
    QCOMPARE(stand.reads(kNumbers), 1);
}

void TestIncomingOffersDialed::accountsWithoutThePhoneSystemAskNothing_data()
{
    QTest::addColumn<QJsonObject>("user");
    QTest::newRow("residential") << residentialUser();
    QTest::newRow("business without the phone system") << businessWithoutPhoneSystem();
}

void TestIncomingOffersDialed::accountsWithoutThePhoneSystemAskNothing()
{
    QFETCH(QJsonObject, user);
    DialedStand stand(user);
    stand.offers->receiveCalls(calls({ringingWithoutExpiry()}));
    // The offer is taken up as a lookup for these accounts too; what must not happen is a request.
    QCOMPARE(stand.offers->dialedLookups(), QSet<QString>{kA});
    // Two seconds is the retry delay seen in the tests below, so a retry that was waiting would be
    // due now.
    stand.tick(2);
    QVERIFY(requestsSettled());
    QVERIFY(stand.server().requests().isEmpty());
    QVERIFY(stand.offers->dialed().isEmpty());
}

void TestIncomingOffersDialed::retriesUntilFoundWhileRinging()
{
    DialedStand stand;
    // The numbers fail while the active calls already list the offer. One half of the answer must
    // not produce a name, and the round has to be repeated.
    stand.server().route("GET", kNumbers, StubResponse::json(500, QJsonObject{}));
    stand.server().route("GET", kActiveCalls, activeCalls());
    stand.offers->receiveCalls(calls({ringingWithoutExpiry()}));
    QTRY_COMPARE(stand.reads(kActiveCalls), 1);
    QTRY_COMPARE(stand.scheduler.pendingDelays(), QList<double>{2});
    QVERIFY(stand.offers->dialed().isEmpty());

    // Two seconds later both are asked again; the call is not listed yet.
    stand.server().route("GET", kNumbers,
                         StubResponse::data(QJsonArray{companyNumber(u"4805550100"_qs, u"Sales line"_qs)}));
    stand.server().route("GET", kActiveCalls, StubResponse::data(QJsonObject{{u"live"_qs, true}}));
    stand.tick(2);
    QTRY_COMPARE(stand.reads(kActiveCalls), 2);
    QCOMPARE(stand.reads(kNumbers), 2);

    // The numbers were read: only the active calls are asked from now on.
    stand.server().route("GET", kActiveCalls, activeCalls());
    // The read is counted when the request arrives, before its answer is handled. Waiting for the
    // new timer matters, because a tick before it exists would have nothing to fire.
    QTRY_COMPARE(stand.scheduler.pendingDelays(), QList<double>{2});
    stand.tick(2);
    QTRY_COMPARE(stand.offers->dialed().value(kA), u"Sales line"_qs);
    QCOMPARE(stand.reads(kNumbers), 2);
}

void TestIncomingOffersDialed::stopsWhenTheOfferStopsRinging()
{
    DialedStand stand;
    // Both reads succeed but find nothing: no company numbers, and an answer without a list of
    // calls. The lookup stays open with a retry two seconds ahead.
    stand.server().route("GET", kNumbers, StubResponse::data(QJsonArray{}));
    stand.server().route("GET", kActiveCalls, StubResponse::data(QJsonObject{{u"live"_qs, true}}));
    stand.offers->receiveCalls(calls({ringingWithoutExpiry()}));
    QTRY_COMPARE(stand.reads(kActiveCalls), 1);
    QTRY_COMPARE(stand.scheduler.pendingDelays(), QList<double>{2});

    // Declined while the retry timer is pending. The tick then reaches the time of that retry, and
    // the count of reads must stay at 1.
    stand.offers->decline(kA);
    stand.tick(2);
    QVERIFY(requestsSettled());
    QCOMPARE(stand.reads(kActiveCalls), 1);
}

void TestIncomingOffersDialed::forgetsTheNameWithTheOffer()
{
    DialedStand stand;
    stand.server().route("GET", kNumbers,
                         StubResponse::data(QJsonArray{companyNumber(u"4805550100"_qs, u"Sales line"_qs)}));
    stand.server().route("GET", kActiveCalls, activeCalls());
    stand.offers->receiveCalls(calls({ringingWithoutExpiry()}));
    QTRY_COMPARE(stand.offers->dialed().value(kA), u"Sales line"_qs);

    // An empty snapshot makes the offer vanish. It is kept as ended for three seconds more, so the
    // four ticks of one second go past the point where it is forgotten, and its name and lookup
    // must go with it.
    stand.offers->receiveCalls({});
    for (int i = 0; i < 4; ++i)
        stand.tick(1);
    QVERIFY(stand.offers->memory().isEmpty());
    QVERIFY(stand.offers->dialed().isEmpty());
    QVERIFY(stand.offers->dialedLookups().isEmpty());
}

// Fifty offers ring at once (a queue's rush): one round of requests serves them all, every 2 s,
// and each still gets its own name once its call is listed.
void TestIncomingOffersDialed::aStormOfOffersAsksOnceARound()
{
    DialedStand stand;
    stand.server().route("GET", kNumbers,
                         StubResponse::data(QJsonArray{companyNumber(u"4805550100"_qs, u"Sales line"_qs)}));
    stand.server().route("GET", kActiveCalls, StubResponse::data(QJsonObject{{u"live"_qs, true}}));
    QJsonArray storm;
    for (int n = 0; n < 50; ++n)
        storm.append(offered(stormOffer(n), {{u"expires_at"_qs, QString()}}));
    stand.offers->receiveCalls(calls(storm));
    QCOMPARE(stand.offers->dialedLookups().size(), 50);
    // A single delay in the list shows that the fifty lookups share one timer; a timer for each
    // would give fifty entries.
    QTRY_COMPARE(stand.scheduler.pendingDelays(), QList<double>{2});
    QVERIFY(requestsSettled());
    QCOMPARE(stand.reads(kNumbers), 1);
    QCOMPARE(stand.reads(kActiveCalls), 1);

    // Lists the call of offer 7 alone, so a name given to another offer would show up in the size
    // check below.
    stand.server().route("GET", kActiveCalls, activeCalls(u"+1 (480) 555-0100"_qs, stormOffer(7)));
    stand.tick(2);
    QTRY_COMPARE(stand.offers->dialed().value(stormOffer(7)), u"Sales line"_qs);
    // The other 49 offers are still without a name, so the shared round is scheduled again even
    // though one lookup has finished.
    QTRY_COMPARE(stand.scheduler.pendingDelays(), QList<double>{2});
    QVERIFY(requestsSettled());
    QCOMPARE(stand.offers->dialed().size(), 1);
    QCOMPARE(stand.reads(kNumbers), 1);
    QCOMPARE(stand.reads(kActiveCalls), 2);
}

// The moc file is included after the class because a Q_OBJECT class defined in a source file needs
// its generated code compiled in the same unit.
OSTRANE_TEST_MAIN(TestIncomingOffersDialed)
#include "tst_IncomingOffersDialed.moc"
