/*
 * Decodes small JSON objects into conference rooms, conference lines, audio files and voicemail
 * drops, and checks the rules and texts worked out from their fields. A missing required key or a
 * value of the wrong kind must throw DecodeError, while a missing optional one becomes nullopt.
 * The helpers build valid input that a test then alters. Display names and keypad codes run from
 * tables: the slot ending in _data fills the rows, and the slot of the same name without it runs
 * once per row.
 */
#include "calling/conference/ConferenceLine.h"
#include "calling/conference/ConferenceRoom.h"
#include "calling/endpoint/AudioFile.h"
#include "calling/endpoint/KeypadDigit.h"
#include "calling/endpoint/VoicemailDropReady.h"
#include "support/TestRegistry.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using namespace ostrane;

namespace {

QJsonObject memberJson(qint64 id, bool you, bool endsConference)
{
    return QJsonObject{{u"id"_qs, id},
                       {u"talking"_qs, false},
                       {u"muted"_qs, false},
                       {u"on_hold"_qs, false},
                       {u"away"_qs, false},
                       {u"host"_qs, false},
                       {u"ends_conference"_qs, endsConference},
                       {u"you"_qs, you}};
}

// Has no name key, which is why roomDecoding() finds nullopt there. A member that does not decode
// makes this helper throw.
ConferenceRoom room(const QJsonArray &members)
{
    return json::decode<ConferenceRoom>(QJsonObject{{u"id"_qs, u"r1"_qs},
                                                    {u"live"_qs, true},
                                                    {u"max_members"_qs, 10},
                                                    {u"locked"_qs, false},
                                                    {u"members"_qs, members}});
}

ConferenceMember member(std::optional<QString> name, std::optional<QString> number, bool you = false)
{
    ConferenceMember m;
    m.name = std::move(name);
    m.number = std::move(number);
    m.you = you;
    return m;
}

} // namespace

class TestConferenceRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void roomDecoding();
    void hangUpEndsForEveryone();
    void memberDisplayName_data();
    void memberDisplayName();
    void lineSentences();
    void audioFiles();
    void keypadDigit_data();
    void keypadDigit();
};

void TestConferenceRecords::roomDecoding()
{
    const ConferenceRoom decoded = room({memberJson(7, true, false)});
    QCOMPARE(decoded.name, std::nullopt);
    QCOMPARE(decoded.members.first().id, 7);
    // The keys are those of room() except live, so the missing live is what must throw; no default
    // stands in for it.
    QVERIFY_THROWS_EXCEPTION(
        DecodeError,
        json::decode<ConferenceRoom>(QJsonObject{
            {u"id"_qs, u"r1"_qs}, {u"max_members"_qs, 10}, {u"locked"_qs, false}, {u"members"_qs, QJsonArray()}}));
    QJsonObject noTalking = memberJson(1, false, false);
    noTalking.remove(u"talking"_qs);
    QVERIFY_THROWS_EXCEPTION(DecodeError, room({noTalking}));

    const auto ready =
        json::decode<VoicemailDropReady>(QJsonObject{{u"version"_qs, u"v2"_qs}, {u"name"_qs, u"Promo"_qs}});
    QCOMPARE(ready, (VoicemailDropReady{u"v2"_qs, u"Promo"_qs, std::nullopt}));
}

void TestConferenceRecords::hangUpEndsForEveryone()
{
    // The answer is yes only when there is a room, the member marked you has ends_conference, and
    // somebody else is in it. In the last case the flag belongs to member 2 while you are member
    // 1, so it does not count.
    QVERIFY(!ConferenceRoom::hangUpEndsForEveryone(std::nullopt));
    QVERIFY(!ConferenceRoom::hangUpEndsForEveryone(room({memberJson(1, true, true)}))); // alone
    QVERIFY(ConferenceRoom::hangUpEndsForEveryone(room({memberJson(1, true, true), memberJson(2, false, false)})));
    QVERIFY(!ConferenceRoom::hangUpEndsForEveryone(room({memberJson(1, true, false), memberJson(2, false, true)})));
}

void TestConferenceRecords::memberDisplayName_data()
{
    QTest::addColumn<ConferenceMember>("member");
    QTest::addColumn<QString>("name");
    QTest::newRow("you") << member(u"Ann"_qs, {}, true) << "You";
    QTest::newRow("name") << member(u"Ann"_qs, u"4155550123"_qs) << "Ann";
    // An empty name counts as no name, so the ten digits are used instead, grouped for reading.
    QTest::newRow("empty name, number") << member(QString(), u"4155550123"_qs) << "(415) 555-0123";
    QTest::newRow("nothing") << member({}, {}) << "Unknown";
    // Two spaces are neither trimmed nor taken as a missing number: they come back as they are,
    // not as Unknown.
    QTest::newRow("blank number") << member({}, u"  "_qs) << "  ";
}

void TestConferenceRecords::memberDisplayName()
{
    QFETCH(ConferenceMember, member);
    QFETCH(QString, name);
    QCOMPARE(member.displayName(), name);
}

void TestConferenceRecords::lineSentences()
{
    const QJsonObject json{
        {u"id"_qs, u"c1"_qs},
        {u"extension"_qs, u"800"_qs},
        {u"participant_pin"_qs, u"1234"_qs},
        {u"host_pin"_qs, u"9999"_qs},
        {u"bridge_numbers"_qs, QJsonArray{QJsonObject{{u"id"_qs, u"b1"_qs}, {u"number"_qs, u"+14155550123"_qs}}}},
        {u"menu_keys"_qs,
         QJsonArray{QJsonObject{{u"menu_id"_qs, u"m1"_qs}, {u"menu_name"_qs, u"Main menu"_qs}, {u"key"_qs, u""_qs}},
                    QJsonObject{{u"menu_id"_qs, u"m2"_qs}, {u"menu_name"_qs, u"After hours"_qs}}}},
        {u"feature_code"_qs, u"*26"_qs},
        {u"rooms"_qs,
         QJsonArray{QJsonObject{{u"id"_qs, u"r1"_qs}, {u"name"_qs, u"Board"_qs}, {u"number"_qs, u"801"_qs}}}},
    };
    const auto line = json::decode<ConferenceLine>(json);
    QCOMPARE(line.dialInSentence(line.bridge_numbers.first()),
             u"Callers dial (415) 555-0123, then enter 800 and a PIN."_qs);
    // An empty key and a missing key differ. The first is printed as it stands, which leaves
    // nothing after the space; the second means the caller pressed nothing.
    QCOMPARE(ConferenceLine::menuKeysSentence(line.menu_keys.at(0)), u"Main menu, key "_qs);
    QCOMPARE(ConferenceLine::menuKeysSentence(line.menu_keys.at(1)), u"After hours, if nothing is pressed"_qs);
    QCOMPARE(line.rooms.first().name, u"Board"_qs);
}

void TestConferenceRecords::audioFiles()
{
    QJsonObject json{{u"id"_qs, u"f1"_qs},
                     {u"name"_qs, u""_qs},
                     {u"type"_qs, u"upload"_qs},
                     {u"format"_qs, u"mp3"_qs},
                     {u"size_bytes"_qs, 2048},
                     {u"object_key"_qs, u"k"_qs},
                     {u"created_at"_qs, u"2026-01-01T00:00:00Z"_qs}};
    QVERIFY(!json::decode<AudioFile>(json).hasPhoneAudio());
    // An empty phone_object_key counts like a missing one; the non-empty value further down turns
    // the answer round.
    json.insert(u"phone_object_key"_qs, u""_qs);
    QVERIFY(!json::decode<AudioFile>(json).hasPhoneAudio());
    json.insert(u"phone_object_key"_qs, u"phone/k"_qs);
    const auto file = json::decode<AudioFile>(json);
    QVERIFY(file.hasPhoneAudio());
    QCOMPARE(qHash(file), qHash(json::decode<AudioFile>(json)));
    // The same object decoded a moment ago with 2048, so the fraction alone must be refused: sizes
    // are whole bytes and are not rounded.
    json.insert(u"size_bytes"_qs, 1.5);
    QVERIFY_THROWS_EXCEPTION(DecodeError, json::decode<AudioFile>(json));
}

// Digits give their own value, * gives 10 and # gives 11. A code of -1 is this table's mark for a
// key that must throw, not a value to expect back.
void TestConferenceRecords::keypadDigit_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("code");
    QTest::newRow("0") << "0" << 0;
    QTest::newRow("9") << "9" << 9;
    QTest::newRow("star") << "*" << 10;
    QTest::newRow("hash") << "#" << 11;
    QTest::newRow("two characters") << "11" << -1;
    QTest::newRow("empty") << "" << -1;
    QTest::newRow("letter") << "A" << -1;
    // A full-width five is a digit to Unicode, so a check like QChar::isDigit() would let it
    // through; only the plain digits 0 to 9 count.
    QTest::newRow("wide digit") << QStringLiteral("５") << -1;
}

void TestConferenceRecords::keypadDigit()
{
    QFETCH(QString, key);
    QFETCH(int, code);
    if (code >= 0) {
        QCOMPARE(keypadDigitCode(key), code);
        return;
    }
    try {
        keypadDigitCode(key);
        QFAIL("accepted a key that is not one keypad digit");
    } catch (const ValidationError &e) {
        QCOMPARE(e.message(), QStringLiteral("Use one keypad digit (0–9, * or #)."));
    }
}

OSTRANE_TEST_MAIN(TestConferenceRecords)
#include "tst_ConferenceRecords.moc"
