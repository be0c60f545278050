/*
 * Checks how JSON from the server becomes typed records, and how these are compared, hashed and
 * written back. Most tests on phone lines start from one complete document, kLine, and lineWith
 * cuts or swaps a single piece of it, so a failure points to that piece. Decoding must either give
 * a record or name the path of the member it stopped at. A recurring rule is that an absent
 * optional member stays distinct from an empty or false one, through decoding, comparison and
 * encoding.
 */
#include "foundation/records/DirectoryEntry.h"
#include "foundation/records/PhoneLine.h"
#include "foundation/records/PhoneNumberRecord.h"
#include "foundation/records/TenantSettings.h"
#include "support/DecodeFailure.h"
#include "support/TestRegistry.h"

#include <QSet>
#include <QTest>

using namespace ostrane;
namespace test = ostrane::test;

namespace {

// The pieces passed to lineWith copy this text down to its blanks, commas and line breaks, so a
// change in layout here has to be repeated there. The rules differ on purpose in what they hold:
// always has just enabled, busy has no confirm, and offline has explicit nulls.
const QByteArray kLine = R"({
    "id": "l1", "number": "201", "display_name": "Ana", "voicemail_enabled": true,
    "personal_forward": {
        "always": {"enabled": false},
        "no_answer": {"enabled": true, "target": {"type": "phone_number", "number": "+14805550123"}, "confirm": true},
        "busy": {"enabled": false, "target": {"type": "voicemail", "id": "vm1"}},
        "offline": {"enabled": false, "target": null, "confirm": null}
    },
    "ring_seconds": 25, "dnd": false, "record_inbound": true, "record_outbound": false, "record_local": false,
    "recording_managed_by_company": false, "recording_override": false, "fs_state": "ok",
    "rings_apps": ["desktop"], "devices": [
        {"id": "d1", "slot_number": 1, "label": "Desk", "manufacturer": "Acme", "model": "T54W"}
    ],
    "future_key": [1, 2]
})";

QByteArray lineWith(const QByteArray &from, const QByteArray &to)
{
    return test::replacedOnce(kLine, from, to);
}

} // namespace

class TestLineRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void decodesLine();
    void refusesBrokenLine_data();
    void refusesBrokenLine();
    void absentListIsNotEmpty();
    void forwardingEncodesPresentMembersOnly();
    void productName_data();
    void productName();
    void equalityAndHash();
    void otherRecords();
};

void TestLineRecords::decodesLine()
{
    const auto line = json::decodeBytes<PhoneLine>(kLine);
    QCOMPARE(line.ring_seconds, std::optional<qint64>(25));
    // The members not named in the braces keep their defaults, so this also checks that no target
    // or confirm was made up for the rule.
    QCOMPARE(line.personal_forward.always, ForwardRuleValue{false});
    QCOMPARE(line.personal_forward.no_answer.target,
             std::optional(Target{u"phone_number"_qs, std::nullopt, u"+14805550123"_qs}));
    // The document has null for both target and confirm here, and the result equals a rule without
    // them: null and absent decode alike for optional members.
    QCOMPARE(line.personal_forward.offline, ForwardRuleValue{false});
    QCOMPARE(line.devices->at(0).slot_number, 1);
    // None of these three keys is in kLine, so they must come out without a value and not as false
    // or an empty text.
    QVERIFY(!line.call_waiting && !line.sip_registered && !line.person_id);

    // An explicit null is accepted for ring_seconds and gives no value, unlike the null
    // personal_forward in the table of refused documents.
    QVERIFY(!json::decodeBytes<PhoneLine>(lineWith(R"("ring_seconds": 25)", R"("ring_seconds": null)")).ring_seconds);
}

// Each piece removed takes one comma with it so that the rest is still valid JSON and the decoder,
// not the parser, refuses it. For "id" that is the comma behind it; fs_state and the device's
// model give up the one in front.
void TestLineRecords::refusesBrokenLine_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QString>("path");
    QTest::newRow("no id") << lineWith(R"("id": "l1", )", "") << "id";
    QTest::newRow("no display_name") << lineWith(R"("display_name": "Ana", )", "") << "display_name";
    QTest::newRow("no voicemail_enabled") << lineWith(R"("voicemail_enabled": true,)", "") << "voicemail_enabled";
    QTest::newRow("no dnd") << lineWith(R"("dnd": false, )", "") << "dnd";
    QTest::newRow("no record_inbound") << lineWith(R"("record_inbound": true, )", "") << "record_inbound";
    QTest::newRow("no record_outbound") << lineWith(R"("record_outbound": false, )", "") << "record_outbound";
    QTest::newRow("no record_local") << lineWith(R"("record_local": false,)", "") << "record_local";
    QTest::newRow("no recording_managed_by_company")
        << lineWith(R"("recording_managed_by_company": false, )", "") << "recording_managed_by_company";
    QTest::newRow("no recording_override") << lineWith(R"("recording_override": false, )", "") << "recording_override";
    QTest::newRow("no fs_state") << lineWith(R"(, "fs_state": "ok")", "") << "fs_state";
    // This member spans several lines, so it is replaced in the parsed object instead of the text.
    // Inserting under an existing key overwrites its value.
    QJsonObject withoutForwards = QJsonDocument::fromJson(kLine).object();
    withoutForwards.insert(u"personal_forward"_qs, QJsonValue::Null);
    QTest::newRow("personal_forward null") << QJsonDocument(withoutForwards).toJson() << "personal_forward";
    // A missing rule is refused by its own path. All four rules have to be present, even those
    // that are switched off.
    QTest::newRow("three rules") << lineWith(R"("always": {"enabled": false},)", "") << "personal_forward.always";
    QTest::newRow("rule without enabled")
        << lineWith(R"("busy": {"enabled": false, )", R"("busy": {)") << "personal_forward.busy.enabled";
    QTest::newRow("target without type") << lineWith(R"({"type": "voicemail", "id": "vm1"})", R"({"id": "vm1"})")
                                         << "personal_forward.busy.target.type";
    // A whole number is required: 25.5 is not rounded, and the text "25" in the next case is not
    // converted.
    QTest::newRow("fractional ring_seconds")
        << lineWith(R"("ring_seconds": 25)", R"("ring_seconds": 25.5)") << "ring_seconds";
    QTest::newRow("ring_seconds as text")
        << lineWith(R"("ring_seconds": 25)", R"("ring_seconds": "25")") << "ring_seconds";
    // List elements appear in the path by their index from 0, here the first and only device.
    QTest::newRow("device without model") << lineWith(R"(, "model": "T54W")", "") << "devices[0].model";
    QTest::newRow("dnd as number") << lineWith(R"("dnd": false)", R"("dnd": 0)") << "dnd";
}

void TestLineRecords::refusesBrokenLine()
{
    QFETCH(QByteArray, document);
    QFETCH(QString, path);
    // Both sides are optionals, so a result without a path cannot pass for the expected one.
    QCOMPARE(test::decodeFailurePath<PhoneLine>(document), std::optional(path));
}

void TestLineRecords::absentListIsNotEmpty()
{
    // The first document loses the whole devices key, together with the comma in front of it. The
    // second keeps the key and has its list replaced by [].
    const auto absent = json::decodeBytes<PhoneLine>(lineWith(R"(, "devices": [
        {"id": "d1", "slot_number": 1, "label": "Desk", "manufacturer": "Acme", "model": "T54W"}
    ])",
                                                              ""));
    const auto empty = json::decodeBytes<PhoneLine>(lineWith(R"([
        {"id": "d1", "slot_number": 1, "label": "Desk", "manufacturer": "Acme", "model": "T54W"}
    ])",
                                                             "[]"));
    QVERIFY(!absent.devices);
    QCOMPARE(empty.devices, std::optional(QList<LineDevice>{}));
    // The two lines differ in nothing but the missing and the empty list, so equality must see
    // that difference.
    QVERIFY(absent != empty);
}

void TestLineRecords::forwardingEncodesPresentMembersOnly()
{
    const auto line = json::decodeBytes<PhoneLine>(kLine);
    const QJsonObject forwards = json::encode(line.personal_forward).toObject();
    // QJsonObject returns its keys sorted, which is why busy comes before no_answer here although
    // kLine has them the other way round.
    QCOMPARE(forwards.keys(), (QStringList{u"always"_qs, u"busy"_qs, u"no_answer"_qs, u"offline"_qs}));
    QCOMPARE(forwards.value(u"always"_qs).toObject(), (QJsonObject{{u"enabled"_qs, false}}));
    // The nulls that were read for offline are not written back: an optional without a value
    // leaves out its key.
    QCOMPARE(forwards.value(u"offline"_qs).toObject(), (QJsonObject{{u"enabled"_qs, false}}));
    QCOMPARE(json::encode(line.personal_forward.no_answer.target).toObject(),
             (QJsonObject{{u"type"_qs, u"phone_number"_qs}, {u"number"_qs, u"+14805550123"_qs}}));
    QCOMPARE(json::encode(Target{u"extension"_qs, u"e1"_qs}).toObject(),
             (QJsonObject{{u"type"_qs, u"extension"_qs}, {u"id"_qs, u"e1"_qs}}));
    // Leaving out those keys loses nothing, since decoding the written form gives an equal value.
    QCOMPARE(json::decode<Forwards>(json::encode(line.personal_forward)), line.personal_forward);
}

void TestLineRecords::productName_data()
{
    QTest::addColumn<std::optional<QString>>("manufacturer");
    QTest::addColumn<QString>("name");
    QTest::newRow("absent manufacturer") << std::optional<QString>() << u"T54W"_qs;
    QTest::newRow("manufacturer") << std::optional(u"Acme"_qs) << u"Acme T54W"_qs;
    // A manufacturer that is present but empty still brings the separating blank, so the name
    // starts with one. Only an absent manufacturer gives the bare model.
    QTest::newRow("empty manufacturer") << std::optional(QString()) << u" T54W"_qs;
}

void TestLineRecords::productName()
{
    QFETCH(std::optional<QString>, manufacturer);
    QFETCH(QString, name);
    LineDevice device{u"d1"_qs, 1, u"Desk"_qs};
    device.model = u"T54W"_qs;
    device.manufacturer = manufacturer;
    QCOMPARE(device.productName(), name);
}

void TestLineRecords::equalityAndHash()
{
    const auto a =
        json::decodeBytes<DirectoryEntry>(R"({"id": "e1", "number": "201", "display_name": "Ana", "dnd": true})");
    const auto b = json::decodeBytes<DirectoryEntry>(R"({"id": "e1", "number": "201", "display_name": "Ana"})");
    QVERIFY(a != b);
    QCOMPARE(QSet<DirectoryEntry>({a, b, a}).size(), 2);
    // A copy must hash like its source under the same seed, or a set could hold two equal entries.
    QCOMPARE(qHash(b, 7), qHash(DirectoryEntry(b), 7));

    const Target number{u"phone_number"_qs, std::nullopt, u"+14805550123"_qs};
    // The same text stands in id instead of number. Equality has to compare member by member, not
    // the joined content.
    const Target sameAsId{u"phone_number"_qs, u"+14805550123"_qs, std::nullopt};
    QVERIFY(number != sameAsId);
    QCOMPARE(QSet<Target>({number, sameAsId, number}).size(), 2);

    const auto line = json::decodeBytes<PhoneLine>(kLine);
    QCOMPARE(QSet<LineDevice>({line.devices->at(0), line.devices->at(0)}).size(), 1);
    PhoneLine changed = line;
    // In kLine busy has no confirm, so this turns an absent value into false, two levels below the
    // line. The line must then count as different.
    changed.personal_forward.busy.confirm = false;
    QVERIFY(changed != line);
}

void TestLineRecords::otherRecords()
{
    const auto number = json::decodeBytes<PhoneNumberRecord>(
        R"({"id": "n1", "number": "+14805550123", "cnam": "LIMA CO", "destination": {"type": "ring_group", "id": "g1"},
            "follow_company_routing": true, "fax_mode": "off", "is_main": true})");
    QCOMPARE(number.destination, std::optional(Target{u"ring_group"_qs, u"g1"_qs}));
    QCOMPARE(number.is_main, std::optional(true));
    // This document also lacks destination and is_main, yet the failure names fax_mode: the other
    // two may be absent.
    QCOMPARE(test::decodeFailurePath<PhoneNumberRecord>(
                 R"({"id": "n1", "number": "+14805550123", "cnam": "LIMA CO", "follow_company_routing": true})"),
             std::optional(u"fax_mode"_qs));

    const auto settings = json::decodeBytes<TenantSettings>(R"({"name": "Lima & Co", "timezone": "Mars/Olympus"})");
    QCOMPARE(settings.timezone, u"Mars/Olympus"_qs); // an unknown zone is the reader's business
    QCOMPARE(test::decodeFailurePath<TenantSettings>(R"({"name": "Lima & Co"})"), std::optional(u"timezone"_qs));
}

OSTRANE_TEST_MAIN(TestLineRecords)
#include "tst_LineRecords.moc"
