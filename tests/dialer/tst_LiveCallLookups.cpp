/*
 * Checks three lookups that work on plain values: reducing a number to its last ten digits,
 * finding the live call one of whose legs has a given endpoint call id, and naming the company
 * number that was dialed. The helpers build records with just the fields these lookups need.
 * Numbers are matched by their last ten digits, so the way a number is written makes no
 * difference.
 */
#include "dialer/hints/LiveCallLookups.h"
#include "dialer/text/DialText.h"
#include "support/TestRegistry.h"

#include <QTest>

using namespace ostrane;

namespace {

// A leg without an endpoint call passes std::nullopt, and such a leg must never match.
ActiveCalls::Person leg(const QString &name, std::optional<QString> endpointCall)
{
    ActiveCalls::Person person;
    person.leg = u"leg-"_qs + name;
    person.name = name;
    person.state = u"active"_qs;
    person.endpoint_call = std::move(endpointCall);
    return person;
}

ActiveCalls::Call call(const QString &id, QList<ActiveCalls::Person> people, std::optional<QString> dialed = {})
{
    ActiveCalls::Call out;
    out.id = id;
    out.direction = u"inbound"_qs;
    out.state = u"active"_qs;
    out.started_at = u"2026-01-02T03:04:05Z"_qs;
    out.people = std::move(people);
    out.dialed = std::move(dialed);
    return out;
}

PhoneNumberRecord companyNumber(const QString &number, std::optional<QString> friendlyName)
{
    PhoneNumberRecord record;
    record.id = number;
    record.number = number;
    record.friendly_name = std::move(friendlyName);
    return record;
}

// Written in capitals so that its lower-case form differs and the test can show that letter case
// is ignored.
const QString kCallId = u"8F14E45F-CEEA-467F-A0E6-4B2C1A5D0E7C"_qs;

} // namespace

class TestLiveCallLookups : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void lastTenDigits_data();
    void lastTenDigits();
    void matchesEndpointCall();
    void labelsDialedNumber_data();
    void labelsDialedNumber();
};

void TestLiveCallLookups::lastTenDigits_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("key");
    QTest::newRow("country code and punctuation") << u"+1 (480) 555-0123"_qs << u"4805550123"_qs;
    QTest::newRow("fewer than ten") << u"ext. 204"_qs << u"204"_qs;
    // The digits are 442079460018; dropping the first two leaves 2079460018.
    QTest::newRow("twelve digits") << u"+44 20 7946 0018"_qs << u"2079460018"_qs;
    QTest::newRow("no digits") << u"anonymous"_qs << QString();
}

void TestLiveCallLookups::lastTenDigits()
{
    QFETCH(QString, text);
    QFETCH(QString, key);
    QCOMPARE(Dialer::lastTenDigits(text), key);
}

void TestLiveCallLookups::matchesEndpointCall()
{
    // Neither a missing snapshot nor a live one without calls gives a match.
    QVERIFY(!Dialer::liveCallMatch(std::nullopt, kCallId));
    QVERIFY(!Dialer::liveCallMatch(ActiveCalls{.live = true}, kCallId));

    ActiveCalls snapshot{.live = true};
    // Call a has only another id, b holds the wanted one in lower case on its second leg, and c
    // holds it exactly. Getting b shows that every leg is searched and that an exact spelling
    // further down does not win over an earlier call.
    snapshot.calls = QList{
        call(u"a"_qs, {leg(u"Ann"_qs, std::nullopt), leg(u"Bo"_qs, u"00000000-0000-4000-8000-000000000001"_qs)}),
        call(u"b"_qs, {leg(u"Cy"_qs, std::nullopt), leg(u"Di"_qs, kCallId.toLower())}),
        call(u"c"_qs, {leg(u"Ed"_qs, kCallId)}),
    };
    // Letter case aside, and the first call in snapshot order wins.
    QCOMPARE(Dialer::liveCallMatch(snapshot, kCallId)->id, u"b"_qs);
    QVERIFY(!Dialer::liveCallMatch(snapshot, u"00000000-0000-4000-8000-000000000002"_qs));
}

void TestLiveCallLookups::labelsDialedNumber_data()
{
    QTest::addColumn<std::optional<QString>>("dialed");
    QTest::addColumn<QList<PhoneNumberRecord>>("numbers");
    QTest::addColumn<std::optional<QString>>("label");

    // The last two records both reduce to 4805550123, so list order decides between Main line and
    // Second.
    const QList numbers{companyNumber(u"6025550000"_qs, u"Support"_qs),
                        companyNumber(u"4805550123"_qs, u"Main line"_qs),
                        companyNumber(u"+1 480 555 0123"_qs, u"Second"_qs)};
    QTest::newRow("friendly name, first match")
        << std::optional(u"+1 (480) 555-0123"_qs) << numbers << std::optional(u"Main line"_qs);
    // The record's 14805550123 has eleven digits and meets the dialed number only after its
    // leading 1 is dropped.
    QTest::newRow("no friendly name: display form")
        << std::optional(u"4805550123"_qs) << QList{companyNumber(u"14805550123"_qs, std::nullopt)}
        << std::optional(u"(480) 555-0123"_qs);
    QTest::newRow("empty friendly name: display form")
        << std::optional(u"4805550123"_qs) << QList{companyNumber(u"4805550123"_qs, QString())}
        << std::optional(u"(480) 555-0123"_qs);
    QTest::newRow("not a company number") << std::optional(u"2125550199"_qs) << numbers << std::optional<QString>();
    QTest::newRow("no dialed number") << std::optional<QString>() << numbers << std::optional<QString>();
    // Both texts reduce to an empty key. Comparing the keys alone would make them equal and return
    // Odd, so a number without digits has to be refused first.
    QTest::newRow("dialed without digits")
        << std::optional(u"anonymous"_qs) << QList{companyNumber(u"none"_qs, u"Odd"_qs)} << std::optional<QString>();
}

void TestLiveCallLookups::labelsDialedNumber()
{
    QFETCH(std::optional<QString>, dialed);
    QFETCH(QList<PhoneNumberRecord>, numbers);
    QFETCH(std::optional<QString>, label);
    // The call has no people, so the label can depend only on the dialed number and the company's
    // records.
    QCOMPARE(Dialer::dialedNumberLabel(call(u"a"_qs, {}, dialed), numbers), label);
}

OSTRANE_TEST_MAIN(TestLiveCallLookups)
#include "tst_LiveCallLookups.moc"
