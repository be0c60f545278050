/*
 * Checks how the endpoint's JSON answers become records, and what is worked out from them: a
 * line's label and the details for joining a call's audio. Most decoding tests start from one
 * valid object and change a single key, so the outcome hangs on that key. Required keys must be
 * there with the right type, absent optional ones stay nullopt, and one bad call spoils a whole
 * snapshot. Joining is tested on a call record that is filled in directly after decoding.
 */
#include "calling/endpoint/EndpointCalls.h"
#include "calling/endpoint/MediaJoinInfo.h"
#include "calling/endpoint/MobileCallingOptions.h"
#include "calling/endpoint/MobileDeviceRegistration.h"
#include "calling/endpoint/MobileDeviceRenewal.h"
#include "calling/endpoint/RealtimeAuthorization.h"
#include "foundation/records/Envelope.h"
#include "support/TestRegistry.h"
#include "support/calling/CallJson.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using namespace ostrane;

namespace {

const QString kOfferedCallId = test::offeredCallId();

// The extra key rides along in each call built here, so the tests also show that unknown keys are
// ignored.
QJsonObject callJson()
{
    QJsonObject call = test::offeredCallJson();
    call.insert(u"unknown_key"_qs, 1);
    return call;
}

QByteArray snapshot(const QJsonArray &calls)
{
    return QJsonDocument(QJsonObject{{u"data"_qs, test::endpointCallsJson(calls)}}).toJson();
}

// Works on its own copy, so the caller's object stays as it was. Undefined takes the key out,
// while Null is stored as a JSON null; the rows for accepted_here need both, since absent and null
// are different input.
QJsonObject with(QJsonObject object, const QString &key, const QJsonValue &value)
{
    if (value.isUndefined())
        object.remove(key);
    else
        object.insert(key, value);
    return object;
}

// Sets what mediaJoinInfo() asks for: accepted here, a live status, a wss address, a token, a room
// and an identity. The rows of mediaJoinInfo_data() each spoil one of these.
MobileCall joinable()
{
    MobileCall call = json::decode<MobileCall>(callJson());
    call.accepted_here = true;
    call.status = MobileCallStatus::active;
    call.livekit_url = u"wss://media.example.net:7443/rtc"_qs;
    call.token = u"join-token"_qs;
    call.room_name = u"room-1"_qs;
    call.participant_identity = u"endpoint-1"_qs;
    return call;
}

} // namespace

class TestEndpointRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void snapshotDecodes();
    void snapshotFailsAsAWhole_data();
    void snapshotFailsAsAWhole();
    void lineLabel_data();
    void lineLabel();
    void mediaJoinInfo_data();
    void mediaJoinInfo();
    void otherRecords();
};

void TestEndpointRecords::snapshotDecodes()
{
    const auto calls = json::decodeBytes<Envelope<EndpointCalls>>(snapshot({callJson()})).data.calls;
    QCOMPARE(calls.size(), 1);
    const MobileCall &call = calls.first();
    // The id arrives in lower case and callId() gives it in upper case, so compare ids through
    // callId() and not with the raw text.
    QCOMPARE(call.callId(), kOfferedCallId.toUpper());
    QVERIFY(call.isInbound());
    QCOMPARE(call.status, MobileCallStatus::ringing);
    QVERIFY(!isFinished(call.status));
    // Absent optionals stay absent: not false, not empty.
    QCOMPARE(call.declined_here, std::nullopt);
    QCOMPARE(call.claimed_elsewhere, std::nullopt);
    QCOMPARE(call.held, std::nullopt);
    QCOMPARE(call.from_label, std::nullopt);
    // A false that was sent must stay apart from the nullopt checked above for a key that was not
    // sent.
    const auto flags = json::decode<MobileCall>(with(callJson(), u"held"_qs, false));
    QCOMPARE(flags.held, false);
}

void TestEndpointRecords::snapshotFailsAsAWhole_data()
{
    QTest::addColumn<QJsonObject>("bad");
    QTest::newRow("unknown status") << with(callJson(), u"status"_qs, u"parked"_qs);
    QTest::newRow("accepted_here missing") << with(callJson(), u"accepted_here"_qs, QJsonValue::Undefined);
    QTest::newRow("accepted_here null") << with(callJson(), u"accepted_here"_qs, QJsonValue::Null);
    QTest::newRow("id not a UUID") << with(callJson(), u"id"_qs, u"call-1"_qs);
    // Only the plain form with dashes is an id. Braces around it, or the dashes left out, are
    // refused although the digits are the same.
    QTest::newRow("id in braces") << with(callJson(), u"id"_qs, QString(u'{' + kOfferedCallId + u'}'));
    QTest::newRow("id without dashes") << with(callJson(), u"id"_qs, QString(kOfferedCallId).remove(u'-'));
    // Optional means the key may be absent, not that a wrong type is read as absent.
    QTest::newRow("wrong type") << with(callJson(), u"held"_qs, u"yes"_qs);
}

void TestEndpointRecords::snapshotFailsAsAWhole()
{
    QFETCH(QJsonObject, bad);
    // The first call is valid, so the throw comes from the second, and the good call is not handed
    // over on its own.
    QVERIFY_THROWS_EXCEPTION(DecodeError, json::decodeBytes<Envelope<EndpointCalls>>(snapshot({callJson(), bad})));
}

// A number of up to six characters is an extension and is shown, after the name if there is one. A
// longer number is not shown: the label is the name, or Phone line without one. A name equal to
// the number counts as no name, so 101 named 101 gives Extension 101. Length goes by visible
// characters: the three keycaps in the last row take nine code units but count as three.
void TestEndpointRecords::lineLabel_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("label");
    QTest::newRow("name and extension") << "101"
                                        << "Front office" << QStringLiteral("Front office · 101");
    QTest::newRow("extension only") << "101"
                                    << ""
                                    << "Extension 101";
    QTest::newRow("long number with name") << "+14155550123"
                                           << "Sales"
                                           << "Sales";
    QTest::newRow("name equals number") << "+14155550123"
                                        << "+14155550123"
                                        << "Phone line";
    QTest::newRow("long number, no name") << "+14155550123"
                                          << ""
                                          << "Phone line";
    QTest::newRow("six characters") << "123456"
                                    << ""
                                    << "Extension 123456";
    QTest::newRow("seven characters") << "1234567"
                                      << ""
                                      << "Phone line";
    QTest::newRow("short name equals number") << "101"
                                              << "101"
                                              << "Extension 101";
    // Six characters as a person counts them, though more code units.
    QTest::newRow("graphemes") << QStringLiteral("1️⃣2️⃣3️⃣") << "Desk"
                               << QStringLiteral("Desk · 1️⃣2️⃣3️⃣");
}

void TestEndpointRecords::lineLabel()
{
    QFETCH(QString, number);
    QFETCH(QString, name);
    QFETCH(QString, label);
    MobileCallingOptions::Line line;
    line.number = number;
    line.display_name = name;
    QCOMPARE(line.label(), label);
}

void TestEndpointRecords::mediaJoinInfo_data()
{
    QTest::addColumn<MobileCall>("call");
    QTest::addColumn<bool>("authorized");
    // Builds a fresh joinable call for each row and makes one change, so a refusal can only come
    // from that change.
    const auto changed = [](auto change) {
        MobileCall call = joinable();
        change(call);
        return call;
    };
    QTest::newRow("joinable") << joinable() << true;
    QTest::newRow("not accepted here") << changed([](MobileCall &c) { c.accepted_here = false; }) << false;
    QTest::newRow("ending") << changed([](MobileCall &c) { c.status = MobileCallStatus::ending; }) << false;
    // A call still being dialed may already join its audio; the ending one above may not.
    QTest::newRow("dialing") << changed([](MobileCall &c) { c.status = MobileCallStatus::dialing; }) << true;
    QTest::newRow("no address") << changed([](MobileCall &c) { c.livekit_url.reset(); }) << false;
    QTest::newRow("ws") << changed([](MobileCall &c) { c.livekit_url = u"ws://media.example.net"_qs; }) << false;
    QTest::newRow("https") << changed([](MobileCall &c) { c.livekit_url = u"https://media.example.net"_qs; }) << false;
    QTest::newRow("no host") << changed([](MobileCall &c) { c.livekit_url = u"wss:///rtc"_qs; }) << false;
    // An address that carries a user name is refused even without a password, and although its
    // scheme and host are fine.
    QTest::newRow("user") << changed([](MobileCall &c) { c.livekit_url = u"wss://me@media.example.net"_qs; }) << false;
    QTest::newRow("password") << changed([](MobileCall &c) { c.livekit_url = u"wss://me:pw@media.example.net"_qs; })
                              << false;
    QTest::newRow("not a URL") << changed([](MobileCall &c) { c.livekit_url = u"wss://bad host"_qs; }) << false;
    // An empty text is as bad as a missing one, so checking only that the optional holds a value
    // would not do.
    QTest::newRow("empty token") << changed([](MobileCall &c) { c.token = QString(); }) << false;
    QTest::newRow("empty room") << changed([](MobileCall &c) { c.room_name = QString(); }) << false;
    QTest::newRow("no identity") << changed([](MobileCall &c) { c.participant_identity.reset(); }) << false;
}

void TestEndpointRecords::mediaJoinInfo()
{
    QFETCH(MobileCall, call);
    QFETCH(bool, authorized);
    if (!authorized) {
        try {
            // The namespace is needed: inside this slot the bare name would find the slot itself,
            // which takes no call.
            ostrane::mediaJoinInfo(call);
            QFAIL("joined without authorization");
        } catch (const ValidationError &e) {
            // Each refused row gives this same text, so the message does not tell which condition
            // failed.
            QCOMPARE(e.message(), u"The server did not authorize an audio connection for this call."_qs);
        }
        return;
    }
    const MediaJoinInfo info = ostrane::mediaJoinInfo(call);
    QCOMPARE(info.url, *call.livekit_url); // the text unchanged
    QCOMPARE(info.token, *call.token);
}

void TestEndpointRecords::otherRecords()
{
    const QJsonObject line{
        {u"id"_qs, u"L1"_qs},
        {u"number"_qs, u"101"_qs},
        {u"display_name"_qs, u""_qs},
        {u"emergency_location"_qs, QJsonObject{{u"label"_qs, u"HQ"_qs}, {u"address"_qs, u"1 Main St"_qs}}}};
    QJsonObject options{{u"available"_qs, true},
                        {u"incoming_available"_qs, false},
                        {u"lines"_qs, QJsonArray{line}},
                        {u"park_slots"_qs, 0}};
    const auto decoded = json::decode<MobileCallingOptions>(options);
    // Zero slots and no answer about slots are different: the first is kept as 0, the second
    // becomes nullopt once the key is removed below.
    QCOMPARE(decoded.park_slots, std::optional<qint64>(0));
    QCOMPARE(decoded.lines.first().emergency_location->address, u"1 Main St"_qs);
    QCOMPARE(decoded.lines.first().ready, std::nullopt);
    options.remove(u"park_slots"_qs);
    QCOMPARE(json::decode<MobileCallingOptions>(options).park_slots, std::nullopt);
    options.remove(u"lines"_qs);
    QVERIFY_THROWS_EXCEPTION(DecodeError, json::decode<MobileCallingOptions>(options));

    const QJsonObject registration{{u"id"_qs, kOfferedCallId},
                                   {u"credential"_qs, u"secret"_qs},
                                   {u"expires_at"_qs, u"a"_qs},
                                   {u"quorvel_expires_at"_qs, u"b"_qs},
                                   {u"line_id"_qs, u"L1"_qs}};
    QCOMPARE(json::decode<MobileDeviceRegistration>(registration).credential, u"secret"_qs);
    QVERIFY_THROWS_EXCEPTION(
        DecodeError, json::decode<MobileDeviceRegistration>(with(registration, u"line_id"_qs, QJsonValue::Undefined)));
    // A new expires_at is not enough for a renewal; something else is required beside it.
    QVERIFY_THROWS_EXCEPTION(DecodeError, json::decode<MobileDeviceRenewal>(QJsonObject{{u"expires_at"_qs, u"a"_qs}}));

    const auto grant =
        json::decode<RealtimeAuthorization>(QJsonObject{{u"token"_qs, u"t"_qs}, {u"channel"_qs, u"c"_qs}});
    QVERIFY(grant == (RealtimeAuthorization{u"t"_qs, u"c"_qs, std::nullopt}));
}

OSTRANE_TEST_MAIN(TestEndpointRecords)
#include "tst_EndpointRecords.moc"
