/*
 * Checks how people, ring groups and rooms become the sections of a transfer picker, and how
 * mailbox records become voicemail transfer codes. The section tests feed small literal lists to
 * transferSections and compare keys through readSections, then look closely at the row for an
 * outside number. The voicemail tests cover the joining of lines to mailboxes and the strictness
 * of the JSON decoding.
 */
#include "dialer/transfer/TransferTargets.h"
#include "foundation/json/JsonCodec.h"
#include "support/TestRegistry.h"

#include <QTest>

using namespace ostrane;
using Dialer::TransferSection;

namespace {

/// "Section: key, key | Section: key".
QString readSections(const QList<TransferSection> &sections)
{
    // No sections at all give an empty string, which is how the data rows write "nothing found".
    QStringList out;
    for (const TransferSection &section : sections) {
        QStringList keys;
        for (const Dialer::TransferTarget &target : section.targets)
            keys << target.key;
        out << section.title + u": "_qs + keys.join(u", "_qs);
    }
    return out.join(u" | "_qs);
}

} // namespace

/// The transfer picker's sections and voicemail codes.
class TestTransferTargets : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sections_data();
    void sections();
    void outsideNumberRow();
    void voicemailCodes();
    void mailboxRecords();
};

void TestTransferTargets::sections_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("expected");
    QTest::newRow("everything but the own line")
        << u""_qs << u"People: person:204, person:480 | Groups: group:600, room:800"_qs;
    QTest::newRow("spaces") << u"   "_qs << u"People: person:204, person:480 | Groups: group:600, room:800"_qs;
    QTest::newRow("by name") << u"sales"_qs << u"Groups: group:600"_qs;
    // Ext 205 matches as well, but the own line stays out of a search too.
    QTest::newRow("by detail") << u"ext 2"_qs << u"People: person:204"_qs;
    // Neither "ring" nor "conference" occurs in a name, so these rows are found by what kind of
    // target they are.
    QTest::newRow("ring") << u"ring"_qs << u"Groups: group:600"_qs;
    QTest::newRow("conference") << u"Conference"_qs << u"Groups: room:800"_qs;
    // Six digits are too few for an outside number, and person 480 does not contain them all.
    QTest::newRow("six digits are no outside number") << u"480555"_qs << u""_qs;
    QTest::newRow("outside number after what holds it")
        << u"(480) 555-0123"_qs << u"Another number: number:4805550123"_qs;
    // The space is ignored, so this is a search for 480.
    QTest::newRow("digits found in a number") << u"48 0"_qs << u"People: person:480"_qs;
}

void TestTransferTargets::sections()
{
    QFETCH(QString, search);
    QFETCH(QString, expected);
    const QList<TransferSection> sections =
        Dialer::transferSections({{u"204"_qs, u"Ann Lee"_qs, u"Ext 204"_qs},
                                  {u"205"_qs, u"Own Line"_qs, u"Ext 205"_qs},
                                  {u""_qs, u"No Number"_qs, u"Ext "_qs},
                                  {u"480"_qs, u"Bo Ray"_qs, u"Ext 480"_qs}},
                                 {{u"600"_qs, u"Sales"_qs}, {std::nullopt, u"Numberless"_qs}, {u""_qs, u"Empty"_qs}},
                                 {{u"800"_qs, u"Board room"_qs}}, search, u"205"_qs);
    QCOMPARE(readSections(sections), expected);
}

void TestTransferTargets::outsideNumberRow()
{
    // The desk has the very number that was typed. The outside row is still offered, but after the
    // person.
    const QList<TransferSection> sections = Dialer::transferSections(
        {{u"4805550123"_qs, u"Desk"_qs, u"Ext 4805550123"_qs}}, {}, {}, u"4805550123"_qs, std::nullopt);
    QCOMPARE(readSections(sections), u"People: person:4805550123 | Another number: number:4805550123"_qs);
    const Dialer::TransferTarget outside = sections.last().targets.constFirst();
    QCOMPARE(outside.name, u"(480) 555-0123"_qs);
    QCOMPARE(outside.detail, u"Outside number"_qs);
    QCOMPARE(outside.kind, Dialer::TransferTarget::Kind::number);

    const Dialer::TransferTarget abroad =
        Dialer::transferSections({}, {}, {}, u"+44 20 7946 0958"_qs, std::nullopt).constFirst().targets.constFirst();
    // A foreign number keeps its plus and loses its spaces, and since it gets no display form its
    // name is the number itself.
    QCOMPARE(abroad.number, u"+442079460958"_qs);
    QCOMPARE(abroad.name, u"+442079460958"_qs);
}

void TestTransferTargets::voicemailCodes()
{
    // Only 204 has everything. 205 has voicemail off, the box of 206 has no number, 207 names no
    // box, the fifth line has no number, and the box of 208 is not in the list.
    const QList<Dialer::MailboxLine> lines{{u"204"_qs, true, u"b1"_qs},    {u"205"_qs, false, u"b1"_qs},
                                           {u"206"_qs, true, u"b2"_qs},    {u"207"_qs, true, std::nullopt},
                                           {std::nullopt, true, u"b1"_qs}, {u"208"_qs, true, u"gone"_qs}};
    const QList<Dialer::MailboxNumber> boxes{{u"b1"_qs, u"1204"_qs}, {u"b2"_qs, std::nullopt}};
    const QHash<QString, QString> codes = Dialer::voicemailTransferCodes(lines, boxes);
    // The code is *99 followed by the mailbox number, here 1204, and is stored under the line's
    // own number 204.
    QCOMPARE(codes, (QHash<QString, QString>{{u"204"_qs, u"*991204"_qs}}));
}

void TestTransferTargets::mailboxRecords()
{
    // The number may be null and the voicemail_id may be absent, and both then decode as empty
    // optionals.
    const auto lines = json::decodeBytes<QList<Dialer::MailboxLine>>(
        R"([{"number": null, "voicemail_enabled": true}, {"number": "204", "voicemail_enabled": false, "voicemail_id": "b"}])");
    QCOMPARE(lines.size(), 2);
    QVERIFY(!lines[0].number && !lines[0].voicemail_id);
    QCOMPARE(lines[1].voicemail_id, u"b"_qs);
    // Leaving out voicemail_enabled is an error, not a false, and a mailbox record likewise needs
    // more than its number.
    QVERIFY_THROWS_EXCEPTION(DecodeError, json::decodeBytes<QList<Dialer::MailboxLine>>(R"([{"number": "204"}])"));
    QVERIFY_THROWS_EXCEPTION(DecodeError, json::decodeBytes<QList<Dialer::MailboxNumber>>(R"([{"number": "1"}])"));
}

OSTRANE_TEST_MAIN(TestTransferTargets)
#include "tst_TransferTargets.moc"
