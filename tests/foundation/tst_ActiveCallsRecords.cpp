/*
 * Checks how a snapshot of the calls in progress is decoded, with one sample document as the base.
 * The tests replace a piece of its text and then verify either that optional parts stay unset or
 * that a missing required part is refused at the right path. Equality is checked by decoding the
 * sample twice and once more with one nested name changed.
 */
#include "foundation/records/ActiveCalls.h"
#include "support/DecodeFailure.h"
#include "support/TestRegistry.h"

#include <QTest>

using namespace ostrane;
namespace test = ostrane::test;

namespace {

// There is one call with one person in it, so the failure paths below use index 0 throughout.
// Changes to the spacing or line breaks here must be copied into the search strings of the tests.
const QByteArray kSnapshot = R"({
    "live": true, "as_of": "2026-01-02T03:04:05Z", "version": 7, "on_a_call": ["204"],
    "calls": [{
        "id": "c1", "direction": "inbound", "state": "ringing", "started_at": "2026-01-02T03:04:00Z",
        "caller": {"name": "Ann", "number": "+14805550123", "withheld": false},
        "dialed": "+1 (480) 555-0100",
        "people": [{"leg": "l1", "extension": "204", "name": "Bo", "state": "ringing", "listen": true,
                    "movable": false, "endpoint_call": "8f14e45f-ceea-467f-a0e6-4b2c1a5d0e7c"}],
        "conference": {"host": {"extension": "300", "name": "Cy"}, "name": "Standup"}
    }]
})";

QByteArray snapshotWith(const QByteArray &from, const QByteArray &to)
{
    return test::replacedOnce(kSnapshot, from, to);
}

} // namespace

class TestActiveCallsRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void decodesSnapshot();
    void absentIsNotEmpty();
    void refusesBrokenSnapshot_data();
    void refusesBrokenSnapshot();
    void comparesEveryField();
};

void TestActiveCallsRecords::decodesSnapshot()
{
    const auto snapshot = json::decodeBytes<ActiveCalls>(kSnapshot);
    QVERIFY(snapshot.live);
    QCOMPARE(snapshot.version, 7);
    QCOMPARE(snapshot.calls->size(), 1);
    const ActiveCalls::Call &call = snapshot.calls->at(0);
    QCOMPARE(call.dialed, u"+1 (480) 555-0100"_qs);
    QCOMPARE(call.caller, (ActiveCalls::Caller{u"Ann"_qs, u"+14805550123"_qs, false}));
    QCOMPARE(call.people.at(0).endpoint_call, u"8f14e45f-ceea-467f-a0e6-4b2c1a5d0e7c"_qs);
    QCOMPARE(call.conference->host, (ActiveCalls::Conference::Host{u"300"_qs, u"Cy"_qs}));
    // None of these three members is in the sample, so each must stay unset and not turn into
    // empty text.
    QVERIFY(!call.conference->number && !call.answered_at && !call.number);
}

void TestActiveCallsRecords::absentIsNotEmpty()
{
    // Three cases in one document: calls is missing, on_a_call is present but empty, and version
    // is null, which reads the same as missing.
    const auto bare = json::decodeBytes<ActiveCalls>(R"({"live": false, "on_a_call": [], "version": null})");
    QVERIFY(!bare.calls);
    QCOMPARE(bare.on_a_call, QList<QString>());
    QVERIFY(!bare.version && !bare.as_of);

    // The search text covers the whole people array, including the line break and indentation
    // inside it. Emptying the array is valid, while removing the member is refused in the table
    // below.
    const auto emptyLegs = json::decodeBytes<ActiveCalls>(snapshotWith(
        R"([{"leg": "l1", "extension": "204", "name": "Bo", "state": "ringing", "listen": true,
                    "movable": false, "endpoint_call": "8f14e45f-ceea-467f-a0e6-4b2c1a5d0e7c"}])",
        "[]"));
    QVERIFY(emptyLegs.calls->at(0).people.isEmpty());

    // Of the leg's last three members, listen stays because it is required, and the two removed
    // after it may be absent.
    const auto lean = json::decodeBytes<ActiveCalls>(snapshotWith(R"("listen": true,
                    "movable": false, "endpoint_call": "8f14e45f-ceea-467f-a0e6-4b2c1a5d0e7c")",
                                                                  R"("listen": true)"));
    QVERIFY(!lean.calls->at(0).people.at(0).movable && !lean.calls->at(0).people.at(0).endpoint_call);

    // A caller can consist of the withheld flag alone, with no name or number.
    const auto onlyWithheld = json::decodeBytes<ActiveCalls>(
        snapshotWith(R"("name": "Ann", "number": "+14805550123", "withheld": false)", R"("withheld": true)"));
    QCOMPARE(onlyWithheld.calls->at(0).caller, (ActiveCalls::Caller{std::nullopt, std::nullopt, true}));

    // A null host leaves the conference itself in place, so the two must be tested separately.
    const auto nullHost = json::decodeBytes<ActiveCalls>(snapshotWith(R"({"extension": "300", "name": "Cy"})", "null"));
    QVERIFY(!nullHost.calls->at(0).conference->host);
}

void TestActiveCallsRecords::refusesBrokenSnapshot_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QString>("path");
    QTest::newRow("no live") << snapshotWith(R"("live": true, )", "") << "live";
    QTest::newRow("call without people") << snapshotWith(R"(
        "people": [{"leg": "l1", "extension": "204", "name": "Bo", "state": "ringing", "listen": true,
                    "movable": false, "endpoint_call": "8f14e45f-ceea-467f-a0e6-4b2c1a5d0e7c"}],)",
                                                         "")
                                         << "calls[0].people";
    QTest::newRow("leg without listen") << snapshotWith(R"("listen": true,)", "") << "calls[0].people[0].listen";
    // For a required member null is refused at the same path as when the member is missing.
    QTest::newRow("leg with null listen")
        << snapshotWith(R"("listen": true,)", R"("listen": null,)") << "calls[0].people[0].listen";
    QTest::newRow("caller without withheld")
        << snapshotWith(R"(, "withheld": false)", "") << "calls[0].caller.withheld";
    // The host may be null, but a host that is given must have its name.
    QTest::newRow("host without name") << snapshotWith(R"(, "name": "Cy")", "") << "calls[0].conference.host.name";
    QTest::newRow("endpoint call not text")
        << snapshotWith(R"("8f14e45f-ceea-467f-a0e6-4b2c1a5d0e7c")", "42") << "calls[0].people[0].endpoint_call";
    // A whole number is expected, and 7.5 is refused, neither rounded nor cut to 7.
    QTest::newRow("fractional version") << snapshotWith(R"("version": 7)", R"("version": 7.5)") << "version";
}

void TestActiveCallsRecords::refusesBrokenSnapshot()
{
    QFETCH(QByteArray, document);
    QFETCH(QString, path);
    // An empty document would fail to decode as well, but not because of the defect its row
    // describes, so it is ruled out first.
    QVERIFY(!document.isEmpty());
    QCOMPARE(test::decodeFailurePath<ActiveCalls>(document), path);
}

void TestActiveCallsRecords::comparesEveryField()
{
    const auto snapshot = json::decodeBytes<ActiveCalls>(kSnapshot);
    QCOMPARE(json::decodeBytes<ActiveCalls>(kSnapshot), snapshot);
    // The changed name sits inside a person inside a call, so the comparison has to reach through
    // both lists to notice it.
    QVERIFY(json::decodeBytes<ActiveCalls>(snapshotWith(R"("name": "Bo")", R"("name": "Bob")")) != snapshot);
}

OSTRANE_TEST_MAIN(TestActiveCallsRecords)
#include "tst_ActiveCallsRecords.moc"
