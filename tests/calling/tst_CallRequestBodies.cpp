/*
 * Pins the JSON bodies and the member path that call requests are built from. Each row builds a
 * body and compares its encoded bytes, so key order, letter case and left-out keys all count. A
 * conference without a target and a room that cannot form a path are checked apart, because they
 * yield no body and an exception.
 */
#include "calling/endpoint/CallRequestBodies.h"
#include "support/TestRegistry.h"

#include <QTest>

using namespace ostrane;
namespace Bodies = ostrane::CallRequestBodies;

namespace {
// Written in lower case on purpose: the expected bodies carry the ids in upper case.
const QUuid callId = QUuid::fromString(u"8f14e45f-ceea-467f-a0e6-4b2c1a5d0e7c"_qs);
const QUuid otherId = QUuid::fromString(u"00000000-0000-4000-8000-00000000abcd"_qs);

QByteArray bytes(const JSONObject &body)
{
    return JSONValue::encodeObject(body);
}
} // namespace

class TestCallRequestBodies : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void bodies_data();
    void bodies();
    void conferenceWithoutTarget();
    void memberPath_data();
    void memberPath();
};

void TestCallRequestBodies::bodies_data()
{
    QTest::addColumn<JSONObject>("body");
    QTest::addColumn<QByteArray>("json");
    // The caller passes only the two ids and the acknowledgement; `kind` is added by the builder.
    QTest::newRow("registration") << Bodies::endpointRegistration(
        u"inst-1"_qs, u"L1"_qs,
        true) << QByteArray(R"({"acknowledge_e911":true,"installation_id":"inst-1","kind":"mac","line_id":"L1"})");
    // Without a second call id the `consult_for` key is left out, not sent as null.
    QTest::newRow("place") << Bodies::placeCall(callId, u"+15551230000"_qs, std::nullopt)
                           << QByteArray(R"({"call_id":"8F14E45F-CEEA-467F-A0E6-4B2C1A5D0E7C","to":"+15551230000"})");
    QTest::newRow("place a consultation")
        << Bodies::placeCall(callId, u"101"_qs, otherId)
        << QByteArray(
               R"({"call_id":"8F14E45F-CEEA-467F-A0E6-4B2C1A5D0E7C","consult_for":"00000000-0000-4000-8000-00000000ABCD","to":"101"})");
    // With both targets given, only the merge is sent. The result is optional and dereferenced
    // here unchecked, so a row added to this table needs at least one target.
    QTest::newRow("merge wins over room") << *Bodies::conference(otherId, u"r1"_qs)
                                          << QByteArray(R"({"merge_call_id":"00000000-0000-4000-8000-00000000ABCD"})");
    QTest::newRow("room") << *Bodies::conference(std::nullopt, u"r1"_qs) << QByteArray(R"({"room_id":"r1"})");
    QTest::newRow("park anywhere") << Bodies::park(std::nullopt) << QByteArray("{}");
    // Slot 0 is a real slot and must not be taken for no slot, which gives the empty object above.
    QTest::newRow("park in slot 0") << Bodies::park(0) << QByteArray(R"({"slot":0})");
    QTest::newRow("drop") << Bodies::voicemailDrop(u"f1"_qs, std::nullopt) << QByteArray(R"({"audio_file_id":"f1"})");
    QTest::newRow("drop a version") << Bodies::voicemailDrop(u"f1"_qs, u"v2"_qs)
                                    << QByteArray(R"({"audio_file_id":"f1","version":"v2"})");
    QTest::newRow("hold") << Bodies::hold() << QByteArray(R"({"music":"node"})");
}

void TestCallRequestBodies::bodies()
{
    QFETCH(JSONObject, body);
    QFETCH(QByteArray, json);
    QCOMPARE(bytes(body), json);
}

void TestCallRequestBodies::conferenceWithoutTarget()
{
    QCOMPARE(Bodies::conference(std::nullopt, std::nullopt), std::nullopt);
}

void TestCallRequestBodies::memberPath_data()
{
    QTest::addColumn<QString>("room");
    QTest::addColumn<QString>("path");
    QTest::newRow("plain") << "r1"
                           << "conferences/r1/members/7/kick";
    // The slash and question mark are escaped, so the room stays one path segment and cannot open
    // a query. The dots need no escaping.
    QTest::newRow("one segment") << "../me?x"
                                 << "conferences/..%2Fme%3Fx/members/7/kick";
}

void TestCallRequestBodies::memberPath()
{
    QFETCH(QString, room);
    QFETCH(QString, path);
    QCOMPARE(Bodies::conferenceMemberPath(room, 7, u"kick"_qs), path);
    // Escaping cannot help with a bare "..", which would still mean the parent folder, so the
    // builder throws.
    QVERIFY_THROWS_EXCEPTION(ValidationError, Bodies::conferenceMemberPath(u".."_qs, 7, u"kick"_qs));
}

OSTRANE_TEST_MAIN(TestCallRequestBodies)
#include "tst_CallRequestBodies.moc"
