/*
 * Passes hand-built records and drafts to the functions behind the call screen's side, its notes
 * and its drop picker, and compares the resulting texts and flags. Computed rows for the drop
 * picker, the note cards and the contact's numbers also go through their list models while Qt's
 * model tester watches. Time zones and the current time are passed in as arguments and the locale
 * is set once at the start, so expectations can be written as fixed text. The _data slots hold the
 * cases, and the slot of the same name without the suffix runs once for each row.
 */
#include "phone/drop/DropRecording.h"
#include "phone/drop/DropRecordingsModel.h"
#include "phone/notes/CallNoteCard.h"
#include "phone/notes/CallNoteCardsModel.h"
#include "phone/side/CallerNumbersModel.h"
#include "phone/side/CallerSide.h"
#include "support/TestRegistry.h"

#include <QAbstractItemModelTester>
#include <QTest>

using namespace ostrane;

namespace {

// Phone key and length are separate optionals, so a file can have one without the other: below, f2
// has a key but no length, and f3 a length but an empty key.
AudioFile dropFile(QString id, QString name, std::optional<QString> phoneKey, std::optional<double> seconds = {})
{
    AudioFile file;
    file.id = std::move(id);
    file.name = std::move(name);
    file.phone_object_key = std::move(phoneKey);
    file.duration_seconds = seconds;
    return file;
}

// The values are passed by position and are nearly all strings, so a changed order of parts in
// Contact::Number could still compile and mix them up.
Contact::Number contactNumber(QString id, QString number, QString kind, std::optional<QString> label,
                              std::optional<QString> extension = {})
{
    return {std::move(id), std::move(number), std::move(kind), std::move(label), std::move(extension)};
}

} // namespace

/// What the call screen's side and its voicemail drop work out, without windows: the drop
/// picker's rows and their choice states, the note composer's limits, and the caller's
/// contact, numbers, earlier rows and conference-line words.
class TestCallScreenSides : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this once before the other slots. Expected texts such as "2,000" use the
    // grouping of US English.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void dropRowsByName();
    void dropChoice_data();
    void dropChoice();
    void noteDraft_data();
    void noteDraft();
    void noteCards();
    void callerContact();
    void contactNumbers_data();
    void contactNumbers();
    void earlierAndJoinWords();
};

// Takes three files through rows() and then through the model. The input order f1, f2, f3 becomes
// f3, f1, f2, so row 1 below is f1.
void TestCallScreenSides::dropRowsByName()
{
    const QList<AudioFile> files{dropFile(u"f1"_qs, u"B10"_qs, u"k1"_qs, 75), dropFile(u"f2"_qs, {}, u"k2"_qs),
                                 dropFile(u"f3"_qs, u"b2"_qs, u""_qs, 12)};
    const QList<DropRecording> rows = DropRecording::rows(files, {});
    QStringList names;
    for (const DropRecording &row : rows)
        names.append(row.name);
    // Case-insensitive, digits by their value, the nameless one as "Untitled".
    QCOMPARE(names, (QStringList{u"b2"_qs, u"B10"_qs, u"Untitled"_qs}));
    // An empty phone key is no phone audio, whatever the length says.
    QCOMPARE(rows.at(0).trailing, u"No phone audio"_qs);
    QVERIFY(!rows.at(0).phoneAudio);
    QCOMPARE(rows.at(1).trailing, u"1:15"_qs);
    // Phone audio of unknown length shows no text at all, unlike the file without phone audio.
    QCOMPARE(rows.at(2).trailing, QString());

    DropRecordingsModel model;
    // Attached before the first setRows, so it sees every change from the empty model on and
    // reports a broken model rule as a test failure.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setRows(rows);
    QCOMPARE(model.index(1).data(DropRecordingsModel::FileIdRole).toString(), u"f1"_qs);
    // Choosing a row changes that row in place.
    model.setRows(DropRecording::rows(files, {u"f1"_qs, false, false}));
    QVERIFY(model.index(1).data(DropRecordingsModel::PreparingRole).toBool());
    // Emptying a filled model makes the tester check removal too.
    model.setRows({});
    QCOMPARE(model.rowCount(), 0);
}

// The first three columns go in, the last three are expected back.
void TestCallScreenSides::dropChoice_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<bool>("ready");
    QTest::addColumn<bool>("problem");
    QTest::addColumn<bool>("isChosen");
    QTest::addColumn<bool>("preparing");
    QTest::addColumn<bool>("offersDrop");
    QTest::newRow("nothing chosen") << QString() << false << false << false << false << false;
    // The drop is offered while the recording is still being prepared, so the button can appear
    // before it can be used.
    QTest::newRow("preparing") << u"f1"_qs << false << false << true << true << true;
    QTest::newRow("ready") << u"f1"_qs << true << false << true << false << true;
    // A problem keeps the row chosen but ends the preparing and withdraws the drop.
    QTest::newRow("problem") << u"f1"_qs << false << true << true << false << false;
    // The ready flag belongs to f9, the chosen file, so it must not spill over to the row for f1.
    QTest::newRow("another file chosen") << u"f9"_qs << true << false << false << false << false;
}

// The row under test is f1 with phone audio in each case; only the choice passed alongside it
// changes.
void TestCallScreenSides::dropChoice()
{
    QFETCH(QString, chosen);
    QFETCH(bool, ready);
    QFETCH(bool, problem);
    const DropRecording row =
        DropRecording::make(dropFile(u"f1"_qs, u"Greeting"_qs, u"k"_qs), {chosen, ready, problem});
    QTEST(row.chosen, "isChosen");
    QTEST(row.preparing, "preparing");
    QTEST(row.offersDrop, "offersDrop");
}

void TestCallScreenSides::noteDraft_data()
{
    QTest::addColumn<QString>("draft");
    QTest::addColumn<QString>("sent");
    QTest::addColumn<QString>("counter");
    QTest::addColumn<bool>("tooLong");
    QTest::addColumn<bool>("sendable");
    // Trimming leaves nothing: the count is 0 and not too long, yet an empty note cannot be sent.
    QTest::newRow("blanks and line breaks only") << u"  \n\t "_qs << QString() << u"0 / 2,000"_qs << false << false;
    // The counter works on the trimmed text: 17 characters typed, 14 counted.
    QTest::newRow("trimmed at both ends")
        << u"  Gate code 4411\n"_qs << u"Gate code 4411"_qs << u"14 / 2,000"_qs << false << true;
    // The thumb and its skin tone are two code points and four UTF-16 units but count as one. With
    // the space and "ok" that makes 4, where QString::size() would give 7.
    QTest::newRow("an emoji is one character")
        << u"👍🏽 ok"_qs << u"👍🏽 ok"_qs << u"4 / 2,000"_qs << false << true;
    // The limit is inclusive: 2,000 characters can still be sent.
    QTest::newRow("exactly the limit") << QString(2000, u'a') << QString(2000, u'a') << u"2,000 / 2,000"_qs << false
                                       << true;
    // A note that is too long keeps its full text and is refused, not cut to the limit.
    QTest::newRow("one over") << QString(2001, u'a') << QString(2001, u'a') << u"2,001 / 2,000"_qs << true << false;
}

void TestCallScreenSides::noteDraft()
{
    QFETCH(QString, draft);
    const NoteDraft note = NoteDraft::of(draft);
    QTEST(note.text, "sent");
    QTEST(note.counter(), "counter");
    QTEST(note.tooLong(), "tooLong");
    QTEST(note.sendable(), "sendable");
}

// Checks that the model hands out the card's byline and body. The byline is compared with the
// note's own byline() for the same zone, so its wording is not fixed here.
void TestCallScreenSides::noteCards()
{
    CallNote note;
    note.id = u"n1"_qs;
    note.body = u"Gate code 4411"_qs;
    note.author_name = u"Ann Lee"_qs;
    note.created_at = u"2026-12-16T17:05:00Z"_qs;
    const QTimeZone zone("America/Phoenix");
    CallNoteCardsModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setRows(CallNoteCard::cards({note}, zone));
    QCOMPARE(model.index(0).data(CallNoteCardsModel::BylineRole).toString(), note.byline(zone));
    QCOMPARE(model.index(0).data(CallNoteCardsModel::BodyRole).toString(), note.body);
    model.setRows({});
    QCOMPARE(model.rowCount(), 0);
}

// A caller is reduced to a key, and contacts are looked up by that key. The spelling of the number
// must not matter: "(480) 555-0123" and "+1 480 555 0123" give the same key and find the contact
// stored as +14805550123.
void TestCallScreenSides::callerContact()
{
    Contact bo;
    bo.id = u"c1"_qs;
    bo.name = u"Bo Chen"_qs;
    bo.numbers = {contactNumber(u"n1"_qs, u"+14805550123"_qs, u"external"_qs, u"Mobile"_qs)};
    const QList<Contact> contacts{bo};

    // The detail is the number when there is one; the name otherwise.
    const QString key = CallerSide::callerKey(CallParty{u"Bo Chen"_qs, u"(480) 555-0123"_qs, {}});
    // With no match, value_or supplies a contact with an empty id, so the comparison fails in the
    // normal way.
    QCOMPARE(CallerSide::contactFor(contacts, key).value_or(Contact{}).id, u"c1"_qs);
    QCOMPARE(CallerSide::callerKey(CallParty{u"+1 480 555 0123"_qs, {}, {}}), key);
    // A three-digit extension matches nobody.
    const QString extension = CallerSide::callerKey(CallParty{u"204"_qs, {}, {}});
    QVERIFY(!CallerSide::contactFor(contacts, extension));

    // The subtitle falls back in steps: no contact at all, then a contact without a company, then
    // the company's name.
    QCOMPARE(CallerSide::subtitle(std::nullopt), u"Not in your contacts"_qs);
    QCOMPARE(CallerSide::subtitle(bo), u"Shared contact"_qs);
    bo.company = u"Acme"_qs;
    QCOMPARE(CallerSide::subtitle(bo), u"Acme"_qs);
    QCOMPARE(CallerSide::sharedNotesLine(u"Acme"_qs), u"Everyone at Acme sees these."_qs);
    QCOMPARE(CallerSide::sharedNotesLine(std::nullopt), u"Everyone at your company sees these."_qs);
}

// The call these rows are matched against has the number +1 (480) 555-0123, set in
// contactNumbers().
void TestCallScreenSides::contactNumbers_data()
{
    QTest::addColumn<Contact::Number>("number");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("onThisCall");
    QTest::newRow("the call's number, label lower-cased")
        << contactNumber(u"n"_qs, u"+14805550123"_qs, u"external"_qs, u"Mobile"_qs) << u"mobile"_qs
        << u"(480) 555-0123"_qs << true;
    // Ten digits without the country code still count as the call's number, and a missing label
    // becomes "number".
    QTest::newRow("the same ten digits without the country")
        << contactNumber(u"n"_qs, u"4805550123"_qs, u"external"_qs, std::nullopt) << u"number"_qs
        << u"(480) 555-0123"_qs << true;
    // An empty label is treated like a missing one, and a single different digit is enough to
    // break the match.
    QTest::newRow("one digit off") << contactNumber(u"n"_qs, u"+14805550124"_qs, u"external"_qs, u""_qs) << u"number"_qs
                                   << u"(480) 555-0124"_qs << false;
    // Without a label the kind decides the wording, and the three digits are shown as they are.
    QTest::newRow("a short code") << contactNumber(u"n"_qs, u"311"_qs, u"short_code"_qs, std::nullopt)
                                  << u"short code"_qs << u"311"_qs << false;
    // The extension is appended to the shown number.
    QTest::newRow("with an extension") << contactNumber(u"n"_qs, u"+14805550199"_qs, u"external"_qs, u"Work"_qs,
                                                        u"12"_qs)
                                       << u"work"_qs << u"(480) 555-0199 ext. 12"_qs << false;
}

// Runs one number through numberRows() and then through the model, so the row and the model's role
// must both give the expected onThisCall.
void TestCallScreenSides::contactNumbers()
{
    QFETCH(Contact::Number, number);
    Contact contact;
    contact.numbers = {number};
    // The party has a name and a detail, and the key comes from the detail, which is the number
    // here.
    const QString key = CallerSide::callerKey(CallParty{u"Bo"_qs, u"+1 (480) 555-0123"_qs, {}});
    const QList<CallerSide::NumberRow> rows = CallerSide::numberRows(contact, key);
    // Checked first, because at(0) needs a row to exist.
    QCOMPARE(rows.size(), 1);
    QTEST(rows.at(0).label, "label");
    QTEST(rows.at(0).number, "shown");
    QTEST(rows.at(0).onThisCall, "onThisCall");

    CallerNumbersModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setRows(rows);
    QTEST(model.index(0).data(CallerNumbersModel::OnThisCallRole).toBool(), "onThisCall");
}

void TestCallScreenSides::earlierAndJoinWords()
{
    const QTimeZone zone("America/Phoenix");
    // A fixed "now" of 19:00 UTC is noon in Phoenix, so the call an hour earlier falls on the same
    // local day.
    const QDateTime now = QDateTime::fromString(u"2026-12-16T19:00:00Z"_qs, Qt::ISODate);
    NumberHistory::Item call;
    call.id = u"call-1"_qs;
    call.at = now.addSecs(-3600);
    call.title = u"Outgoing call · 4:12"_qs;
    const QList<CallerSide::EarlierRow> rows = CallerSide::earlierRows({call}, zone, now);
    QCOMPARE(rows.size(), 1);
    // The middle dot in the history's title becomes a comma.
    QCOMPARE(rows.at(0).title, u"Outgoing call, 4:12"_qs);
    QCOMPARE(rows.at(0).day, NumberHistory::dayText(call.at, zone, now));

    ConferenceLine line;
    line.extension = u"800"_qs;
    line.participant_pin = u"4411"_qs;
    line.feature_code = u"*88"_qs;
    // One US and one foreign number. For the second only the ending is checked, which leaves open
    // how a foreign number is written.
    line.bridge_numbers = {{u"b1"_qs, u"+14155550123"_qs}, {u"b2"_qs, u"+442071234567"_qs}};
    const QList<CallerSide::DialInRow> dialIns = CallerSide::dialInRows(line);
    QCOMPARE(dialIns.size(), 2);
    QCOMPARE(dialIns.at(0).text, u"(415) 555-0123, then 800"_qs);
    QVERIFY(dialIns.at(1).text.endsWith(u", then 800"_qs));
    QCOMPARE(CallerSide::coworkersLine(line), u"Coworkers can also dial *88 from any phone on the account."_qs);
}

OSTRANE_TEST_MAIN(TestCallScreenSides)
#include "tst_CallScreenSides.moc"
