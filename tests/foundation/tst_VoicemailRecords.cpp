/*
 * Checks which JSON documents decode into the voicemail, mailbox, inbox, screening and
 * blocked-number records, and which path a refusal names. One well-formed document per record type
 * serves as the base, and the other decode cases are made from it by replacing a single piece of
 * its text, so a refusal can be put down to that piece. The remaining tests work on values in
 * memory: the inbox's label, its equality and hash, and the splitting of a typed address list. The
 * replaced pieces are matched as text, so the base documents and the rows that edit them have to
 * change together.
 */
#include "foundation/records/BlockedNumber.h"
#include "foundation/records/Mailbox.h"
#include "foundation/records/Screening.h"
#include "foundation/records/Voicemail.h"
#include "foundation/records/VoicemailInbox.h"
#include "support/DecodeFailure.h"
#include "support/TestRegistry.h"

#include <QSet>
#include <QTest>

using namespace ostrane;
namespace test = ostrane::test;

namespace {

// Leaves out the PIN flags, the counts and the number, which decodes() relies on to show that a
// mailbox may come without them.
const QByteArray kMailbox = R"({"id": "vm1", "name": "Ana", "notify_by_email": true, "attach_recording": false,
    "emails": ["ana@example.net"], "transcribe": true, "shared": false, "delete_after_notify": false})";
const QByteArray kInbox = R"({"id": "vm1", "number": "201", "name": "Ana", "shared": false, "is_personal": true,
    "new_count": 2, "saved_count": 0})";
// The line break and indentation are part of the raw string, and the row that removes created_at
// repeats them exactly.
const QByteArray kVoicemail = R"({"id": "m1", "voicemail_box_id": "vm1", "duration_seconds": 12, "status": "heard",
    "created_at": "2025-03-01T17:04:05Z"})";
// Holds no voicemail_by_number, so that screeningList() can add it after applied_to_calls, the
// last member, with no comma left over.
const QByteArray kScreening = R"({"enabled": true, "handling": "screen_spam", "method": "press_one",
    "frequency": "until_passed", "rejection": "voicemail", "voicemail_box_id": "vm1", "applied_to_calls": true})";
const QByteArray kBlocked = R"({"id": "b1", "phone_number": "+14805550123", "spam": true,
    "created_at": "2025-03-01T17:04:05Z"})";

using FailurePath = std::optional<QString> (*)(const QByteArray &);

} // namespace

class TestVoicemailRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void decodes();
    // Qt Test calls a slot named with the suffix _data first, then runs the slot without the
    // suffix once for each row it added.
    void refuses_data();
    void refuses();
    void screeningList();
    void inboxLabel_data();
    void inboxLabel();
    void inboxEqualityAndHash();
    void emailList_data();
    void emailList();
};

void TestVoicemailRecords::decodes()
{
    const auto box = json::decodeBytes<Mailbox>(kMailbox);
    // Keys the document leaves out do not stop the decode; these fields test false afterwards.
    QVERIFY(!box.has_pin && !box.is_default_pin && !box.new_count && !box.saved_count && !box.number);
    QCOMPARE(box.emails, QList<QString>{u"ana@example.net"_qs});

    const auto message = json::decodeBytes<Voicemail>(kVoicemail);
    QCOMPARE(message.status, u"heard"_qs);
    QVERIFY(!message.heard_at && !message.heard_by_me && !message.transcript);

    const auto blocked = json::decodeBytes<BlockedNumber>(kBlocked);
    QVERIFY(blocked.spam && !blocked.note && !blocked.source);

    // The count is required here, unlike in a mailbox: refuses_data() has a row where an inbox
    // without it is refused.
    QCOMPARE(json::decodeBytes<VoicemailInbox>(kInbox).new_count, 2);
}

void TestVoicemailRecords::refuses_data()
{
    // A function pointer hides the record type, so one table and one test body serve all five
    // records.
    QTest::addColumn<FailurePath>("failurePath");
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QString>("path");
    // The cut takes the comma and space after the list too; what remains is still valid JSON, and
    // the missing key is the only fault.
    QTest::newRow("mailbox without emails")
        << &test::decodeFailurePath<Mailbox> << test::replacedOnce(kMailbox, R"("emails": ["ana@example.net"], )", "")
        << "emails";
    // The list itself is present, so the path goes one step further and names the element by its
    // zero-based index.
    QTest::newRow("mailbox with a null address")
        << &test::decodeFailurePath<Mailbox> << test::replacedOnce(kMailbox, R"(["ana@example.net"])", "[null]")
        << "emails[0]";
    QTest::newRow("inbox without new_count")
        << &test::decodeFailurePath<VoicemailInbox> << test::replacedOnce(kInbox, R"("new_count": 2,)", "")
        << "new_count";
    // A number written as text is refused, not converted.
    QTest::newRow("voicemail with duration as text") << &test::decodeFailurePath<
        Voicemail> << test::replacedOnce(kVoicemail, R"("duration_seconds": 12)", R"("duration_seconds": "12")")
                                                     << "duration_seconds";
    // The cut starts at the comma before the key, because created_at is the last member and a
    // comma left before the closing brace would be invalid JSON.
    QTest::newRow("voicemail without created_at")
        << &test::decodeFailurePath<Voicemail> << test::replacedOnce(kVoicemail, R"(,
    "created_at": "2025-03-01T17:04:05Z")", "") << "created_at";
    QTest::newRow("blocked without spam")
        << &test::decodeFailurePath<BlockedNumber> << test::replacedOnce(kBlocked, R"("spam": true,)", "") << "spam";
    QTest::newRow("screening without rejection")
        << &test::decodeFailurePath<Screening> << test::replacedOnce(kScreening, R"("rejection": "voicemail", )", "")
        << "rejection";
    // The path joins the key, the index and the member, and names the member although the entry
    // does not have it.
    QTest::newRow("screening entry without number") << &test::decodeFailurePath<
        Screening> << test::replacedOnce(kScreening, R"("applied_to_calls": true)", R"("applied_to_calls": true, "voicemail_by_number": [{"voicemail_box_name": "Main"}])")
                                                    << "voicemail_by_number[0].number";
}

void TestVoicemailRecords::refuses()
{
    QFETCH(FailurePath, failurePath);
    QFETCH(QByteArray, document);
    QFETCH(QString, path);
    // An empty optional never equals a row's path, so a row passes only when a path is returned
    // and matches exactly.
    QCOMPARE(failurePath(document), std::optional(path));
}

void TestVoicemailRecords::screeningList()
{
    const auto absent = json::decodeBytes<Screening>(kScreening);
    const auto empty = json::decodeBytes<Screening>(test::replacedOnce(
        kScreening, R"("applied_to_calls": true)", R"("applied_to_calls": true, "voicemail_by_number": [])"));
    const auto listed = json::decodeBytes<Screening>(test::replacedOnce(
        kScreening, R"("applied_to_calls": true)",
        R"("applied_to_calls": true, "voicemail_by_number": [{"number": "+14805550123", "voicemail_box_name": null}])"));
    // A missing list and an empty one stay distinct: the first leaves the optional empty, the
    // second fills it with a list of no entries, and the two records compare unequal.
    QVERIFY(!absent.voicemail_by_number);
    QCOMPARE(empty.voicemail_by_number, std::optional(QList<Screening::NumberVoicemail>{}));
    QVERIFY(absent != empty);
    // A null voicemail_box_name decodes to the same value as an entry built from the number alone.
    QCOMPARE(listed.voicemail_by_number->at(0), Screening::NumberVoicemail{u"+14805550123"_qs});
    QCOMPARE(absent.handling, u"screen_spam"_qs);
    QVERIFY(!absent.business_message && !absent.audio_file_id);
}

void TestVoicemailRecords::inboxLabel_data()
{
    QTest::addColumn<std::optional<QString>>("number");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("label");
    QTest::newRow("number and name") << std::optional(u"201"_qs) << u"Ana"_qs << u"201 · Ana"_qs;
    // The optional holds a value here, but an empty one; the label must come out as for an absent
    // number, without a leading separator.
    QTest::newRow("empty number") << std::optional(QString()) << u"Ana"_qs << u"Ana"_qs;
    QTest::newRow("absent number") << std::optional<QString>() << u"Ana"_qs << u"Ana"_qs;
    QTest::newRow("number only") << std::optional(u"201"_qs) << QString() << u"201"_qs;
    QTest::newRow("nothing") << std::optional<QString>() << QString() << QString();
}

void TestVoicemailRecords::inboxLabel()
{
    QFETCH(std::optional<QString>, number);
    QFETCH(QString, name);
    QFETCH(QString, label);
    // Starts from a decoded inbox so that only the number and the name differ between rows.
    VoicemailInbox inbox = json::decodeBytes<VoicemailInbox>(kInbox);
    inbox.number = number;
    inbox.name = name;
    QCOMPARE(inbox.label(), label);
}

void TestVoicemailRecords::inboxEqualityAndHash()
{
    const auto inbox = json::decodeBytes<VoicemailInbox>(kInbox);
    VoicemailInbox read = inbox;
    read.new_count = 0;
    QVERIFY(read != inbox);
    // The third element repeats the first and must collapse into it, while the copy that differs
    // only in new_count stays: three go in, two remain. This needs a hash that agrees with
    // equality.
    QCOMPARE(QSet<VoicemailInbox>({inbox, read, inbox}).size(), 2);
}

void TestVoicemailRecords::emailList_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("addresses");
    QTest::newRow("pieces") << u" a@x.net ,, \n b@y.net;c@z.net ,a@x.net\t"_qs
                            << QStringList{u"a@x.net"_qs, u"b@y.net;c@z.net"_qs, u"a@x.net"_qs};
    QTest::newRow("inner blanks stay") << u"Ana Lima <a@x.net>"_qs << QStringList{u"Ana Lima <a@x.net>"_qs};
    QTest::newRow("only commas and blanks") << u" , ,\n, "_qs << QStringList{};
    QTest::newRow("empty") << QString() << QStringList{};
}

void TestVoicemailRecords::emailList()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, addresses);
    QCOMPARE(parseEmailList(typed), addresses);
}

OSTRANE_TEST_MAIN(TestVoicemailRecords)
#include "tst_VoicemailRecords.moc"
