#include "foundation/records/RingGroup.h"
#include "support/DecodeFailure.h"
#include "support/TestRegistry.h"

#include <QTest>

using namespace ostrane;
namespace test = ostrane::test;

namespace {

const QByteArray kGroup = R"({
    "id": "g1", "name": "Sales", "number": "600", "strategy": "simultaneous",
    "destinations": [
        {"id": "rm1", "target": {"type": "extension", "id": "e1"}, "confirm": false, "start_after_rings": 0, "ring_count": 4}
    ],
    "skip_busy_members": true, "ring_member_forwarding": false, "always_record": false,
    "on_no_answer": {"action": "voicemail", "target": {"type": "voicemail", "id": "vm1"}},
    "ringback": "ring", "ringtone": null, "caller_id_name_prefix": null
})";

QByteArray groupWith(const QByteArray &from, const QByteArray &to)
{
    return test::replacedOnce(kGroup, from, to);
}

} // namespace

class TestRingGroupRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void decodesGroup();
    void refusesBrokenGroup_data();
    void refusesBrokenGroup();
    void memberEncoding();
    void actionEncoding();
};

void TestRingGroupRecords::decodesGroup()
{
    const auto group = json::decodeBytes<RingGroup>(kGroup);
    QCOMPARE(group.destinations.size(), 1);
    QCOMPARE(group.destinations.at(0).target, (Target{u"extension"_qs, u"e1"_qs}));
    QVERIFY(!group.destinations.at(0).isNew);
    QCOMPARE(group.on_no_answer.action, u"voicemail"_qs);
    QVERIFY(!group.ringtone && !group.caller_id_name_prefix && !group.greeting_audio_file_id);

    const auto empty = json::decodeBytes<RingGroup>(groupWith(
        R"([
        {"id": "rm1", "target": {"type": "extension", "id": "e1"}, "confirm": false, "start_after_rings": 0, "ring_count": 4}
    ])",
        "[]"));
    QVERIFY(empty.destinations.isEmpty());

    QCOMPARE(RingGroup().on_no_answer, RouteAction{u"hangup"_qs});
}

void TestRingGroupRecords::refusesBrokenGroup_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QString>("path");
    QTest::newRow("no on_no_answer") << groupWith(R"(
    "on_no_answer": {"action": "voicemail", "target": {"type": "voicemail", "id": "vm1"}},)",
                                                  "")
                                     << "on_no_answer";
    QTest::newRow("no destinations") << groupWith(R"(
    "destinations": [
        {"id": "rm1", "target": {"type": "extension", "id": "e1"}, "confirm": false, "start_after_rings": 0, "ring_count": 4}
    ],)",
                                                  "")
                                     << "destinations";
    QTest::newRow("action without action")
        << groupWith(R"({"action": "voicemail", "target")", R"({"target")") << "on_no_answer.action";
    QTest::newRow("member without target")
        << groupWith(R"("target": {"type": "extension", "id": "e1"}, )", "") << "destinations[0].target";
    QTest::newRow("member with fractional ring_count")
        << groupWith(R"("ring_count": 4)", R"("ring_count": 4.5)") << "destinations[0].ring_count";
    QTest::newRow("no ringback") << groupWith(R"("ringback": "ring", )", "") << "ringback";
}

void TestRingGroupRecords::refusesBrokenGroup()
{
    QFETCH(QByteArray, document);
    QFETCH(QString, path);
    QCOMPARE(test::decodeFailurePath<RingGroup>(document), std::optional(path));
}

void TestRingGroupRecords::memberEncoding()
{
    const RingMember decoded = json::decodeBytes<RingGroup>(kGroup).destinations.at(0);
    const QJsonObject target{{u"type"_qs, u"extension"_qs}, {u"id"_qs, u"e1"_qs}};
    QCOMPARE(json::encode(decoded).toObject(),
             (QJsonObject{{u"id"_qs, u"rm1"_qs},
                          {u"target"_qs, target},
                          {u"confirm"_qs, false},
                          {u"start_after_rings"_qs, 0},
                          {u"ring_count"_qs, 4}}));

    RingMember added = decoded;
    added.isNew = true;
    QVERIFY(added != decoded);
    QCOMPARE(json::encode(added).toObject(),
             (QJsonObject{
                 {u"target"_qs, target}, {u"confirm"_qs, false}, {u"start_after_rings"_qs, 0}, {u"ring_count"_qs, 4}}));
    QCOMPARE(json::decode<RingMember>(json::encode(decoded)), decoded);
}

void TestRingGroupRecords::actionEncoding()
{
    QCOMPARE(json::encode(RouteAction{u"hangup"_qs}).toObject(),
             (QJsonObject{{u"action"_qs, u"hangup"_qs}, {u"target"_qs, QJsonValue::Null}}));
    const RouteAction routed{u"voicemail"_qs, Target{u"voicemail"_qs, u"vm1"_qs}, u"a1"_qs};
    QCOMPARE(json::encode(routed).toObject(),
             (QJsonObject{{u"action"_qs, u"voicemail"_qs},
                          {u"target"_qs, QJsonObject{{u"type"_qs, u"voicemail"_qs}, {u"id"_qs, u"vm1"_qs}}},
                          {u"announcement_audio_file_id"_qs, u"a1"_qs}}));
    QCOMPARE(json::decode<RouteAction>(json::encode(routed)), routed);
    QVERIFY((routed != RouteAction{u"voicemail"_qs, Target{u"voicemail"_qs, u"vm1"_qs}}));
}

OSTRANE_TEST_MAIN(TestRingGroupRecords)
#include "tst_RingGroupRecords.moc"
