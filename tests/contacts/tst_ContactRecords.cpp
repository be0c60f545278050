/*
 * Checks the contact record types on their own, with no server, session or store: records are
 * built by hand or decoded from JSON, passed through one operation and compared with literal
 * expectations. Much of it is table driven: a slot whose name ends in _data declares typed columns
 * and rows, and Qt Test runs the slot of the same name once per row, where QFETCH reads the
 * columns back by name and type. The builders in the unnamed namespace fill in the parts of a
 * record that a case does not care about. The slots keep no state between them, so each can run
 * alone or in another order.
 */
#include "ContactJson.h"
#include "contacts/records/Contact.h"
#include "contacts/records/ContactDraft.h"
#include "contacts/records/ContactLookup.h"
#include "contacts/records/ContactRefusal.h"
#include "contacts/records/ContactSearch.h"
#include "contacts/records/ContactWords.h"
#include "foundation/api/APIError.h"
#include "foundation/core/Errors.h"
#include "support/TestRegistry.h"

#include <QJsonDocument>
#include <QTest>

using namespace ostrane;
using namespace ostrane::test;

namespace {

// Builds a contact whose id is its name in lower case, so "anna" and "Anna" share an id and only
// their names tell them apart. Numbers get the kind external with neither label nor extension; a
// case that needs a short code or an extension adds it afterwards.
Contact recordsContact(const QString &name, const QStringList &numbers, const QStringList &emails = {},
                       const QString &company = {})
{
    Contact contact;
    contact.id = name.toLower();
    contact.name = name;
    contact.emails = emails;
    // An empty argument leaves the optional unset, which is a different state from a company
    // holding an empty string.
    if (!company.isEmpty())
        contact.company = company;
    // The counter goes up before the id is made, so two numbers become n1 and n2. It restarts for
    // each contact, which means two contacts built here can both hold an n1.
    int i = 0;
    for (const QString &number : numbers)
        contact.numbers.append({QStringLiteral("n%1").arg(++i), number, QStringLiteral("external"), {}, {}});
    return contact;
}

// Keeps the order of the list, so comparing the result checks the order as well as the contents.
QStringList namesOf(const QList<Contact> &contacts)
{
    QStringList names;
    for (const Contact &contact : contacts)
        names << contact.name;
    return names;
}

// Only the kind of account varies. The tenant is named Acme for both kinds, so wording that leaves
// the name out for a household does so because of the kind and not for want of a name.
QuorvelUser recordsUser(AccountKind kind)
{
    QuorvelUser user;
    user.user_id = QStringLiteral("u1");
    user.user_type = QStringLiteral("tenant");
    user.tenant.id = QStringLiteral("t1");
    user.tenant.kind = kind;
    user.tenant.name = QStringLiteral("Acme");
    return user;
}

// Wraps the error the way ContactRefusal::from takes it, as an exception_ptr. The raw body goes
// through APIError::readDetail first, so the refusal cases also cover reading the server's JSON.
std::exception_ptr refusalError(int status, const QByteArray &body)
{
    return std::make_exception_ptr(APIError(status, APIError::readDetail(body)));
}

} // namespace

/// The contact records, drafts, refusals and the rules other screens use: decoding, search,
/// order, display, the owner of a number, dialer entries, wording, save bodies and field errors.
class TestContactRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void decodesAndEncodesTheServersContact();
    // Qt Test pairs this with its test by name alone: the test's name plus _data. Renaming one
    // without the other leaves QFETCH with no columns to read.
    void refusesAContactWithAMissingOrMistypedKey_data();
    void refusesAContactWithAMissingOrMistypedKey();
    void search_data();
    void search();
    void searchOverAList_data();
    void searchOverAList();
    void sortsByNameKeepingTheOrderOfEquals_data();
    void sortsByNameKeepingTheOrderOfEquals();
    void displayTextAndDialableNumbers();
    void ownerOfANumber_data();
    void ownerOfANumber();
    void dialerEntries();
    void wording();
    void draftOfAContactAndItsBody();
    void fieldErrorsLandOnTheirRows();
    void refusals_data();
    void refusals();
};

void TestContactRecords::decodesAndEncodesTheServersContact()
{
    // One number with both a label and an extension, so the optional parts of a number are filled
    // in, while company is sent as an explicit null. The 7 is read back below as the revision.
    QJsonObject json = contactJson(
        QStringLiteral("c1"), QStringLiteral("Ann"),
        QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("n1")},
                               {QStringLiteral("number"), QStringLiteral("+14805550123")},
                               {QStringLiteral("kind"), QStringLiteral("external")},
                               {QStringLiteral("label"), QStringLiteral("Mobile")},
                               {QStringLiteral("extension"), QStringLiteral("12")}}},
        7, QJsonObject{{QStringLiteral("company"), QJsonValue::Null}, {QStringLiteral("always_rings"), true}});
    const Contact contact = json::decode<Contact>(json);
    QCOMPARE(contact.revision, 7);
    // A null in the JSON and a key that is absent both end up as an unset optional; this covers
    // the null, and the round trip below covers the absent key.
    QVERIFY(!contact.company);
    QCOMPARE(contact.numbers.first().label, QStringLiteral("Mobile"));
    QCOMPARE(contact.always_rings, true);
    // Encoding leaves absent optionals out and reads back to the same record.
    const QJsonObject encoded = json::encode(contact).toObject();
    QVERIFY(!encoded.contains(QStringLiteral("company")));
    QCOMPARE(json::decode<Contact>(encoded), contact);
}

// Each row spoils one key of a contact that would otherwise decode, so a refusal can be put down
// to that key.
void TestContactRecords::refusesAContactWithAMissingOrMistypedKey_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QJsonValue>("value");
    // Undefined is used as a marker for taking the key out, since JSON itself has no such value.
    QTest::newRow("revision missing") << QStringLiteral("revision") << QJsonValue(QJsonValue::Undefined);
    // 1.5 is a valid JSON number but not a whole one. It has to be refused, not cut down to
    // revision 1.
    QTest::newRow("revision fractional") << QStringLiteral("revision") << QJsonValue(1.5);
    // Unlike company, which may be null, emails is a required list: null is not read as an empty
    // list.
    QTest::newRow("emails null") << QStringLiteral("emails") << QJsonValue(QJsonValue::Null);
    QTest::newRow("name a number") << QStringLiteral("name") << QJsonValue(3);
}

void TestContactRecords::refusesAContactWithAMissingOrMistypedKey()
{
    QFETCH(QString, key);
    QFETCH(QJsonValue, value);
    QJsonObject json = contactJson(QStringLiteral("c1"), QStringLiteral("Ann"), {});
    if (value.isUndefined())
        json.remove(key);
    else
        json.insert(key, value);
    // Passes only when the exception is a DecodeError; a quiet default or an exception of an
    // unrelated type fails the row.
    QVERIFY_THROWS_EXCEPTION(DecodeError, json::decode<Contact>(json));
}

void TestContactRecords::search_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("matches");
    // The contact: Ann Lee of Northwind, ann@example.com, +14805550123 and short code 7777.
    QTest::newRow("three digits with spaces") << QStringLiteral("  555 ") << true;
    // Only the digits count for the number: "(480) 555" becomes 480555, which is found in
    // 14805550123 just after the leading 1. No text of the contact contains the typed form itself.
    QTest::newRow("digits across the number") << QStringLiteral("(480) 555") << true;
    // Digits are looked up in numbers only from three on. "48" does occur in +14805550123, but
    // with two digits only the texts are searched, and none of them holds it.
    QTest::newRow("two digits match only text") << QStringLiteral("48") << false;
    QTest::newRow("name, any case") << QStringLiteral("LEE") << true;
    QTest::newRow("company") << QStringLiteral("northw") << true;
    QTest::newRow("email") << QStringLiteral("@example") << true;
    QTest::newRow("short code digits") << QStringLiteral("777") << true;
    // Trimming leaves an empty query, which matches like a search with nothing typed.
    QTest::newRow("only spaces") << QStringLiteral("   ") << true;
    QTest::newRow("other digits") << QStringLiteral("999") << false;
    // The query is three Arabic-Indic fives. They count by their digit value, so this is the same
    // search as 555.
    QTest::newRow("another script's digits") << QStringLiteral("٥٥٥") << true;
}

void TestContactRecords::search()
{
    QFETCH(QString, query);
    QFETCH(bool, matches);
    Contact contact = recordsContact(QStringLiteral("Ann Lee"), {QStringLiteral("+14805550123")},
                                     {QStringLiteral("ann@example.com")}, QStringLiteral("Northwind"));
    // Appended by hand because the builder gives its numbers the kind external. The 777 row can
    // match only through this number.
    contact.numbers.append({QStringLiteral("sc"), QStringLiteral("7777"), QStringLiteral("short_code"), {}, {}});
    QCOMPARE(contact.matches(query), matches);
}

// Rows expect positions in the list, in ascending order. The first and last contacts have rows of
// their own, as the ends of a list are where an offset is easiest to get wrong.
void TestContactRecords::searchOverAList_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QList<qsizetype>>("found");
    // The list: Ann Lee of Northwind (ann@example.com, +14805550123); Bo Park (nothing else);
    // Cy Ruiz (cy@ruiz.test, office@cy.test, +15205550777, +16025550999); Dee (+14805550456).
    QTest::newRow("nothing typed") << QString() << QList<qsizetype>{0, 1, 2, 3};
    QTest::newRow("the first text whole") << u"Ann Lee"_qs << QList<qsizetype>{0};
    QTest::newRow("the last text whole") << u"dee"_qs << QList<qsizetype>{3};
    QTest::newRow("in names") << u"ee"_qs << QList<qsizetype>{0, 3};
    // Ann Lee and Dee match by name and Cy Ruiz only by an address, as in "test". Bo Park has no e
    // and no other text, so position 1 is left out.
    QTest::newRow("in names and addresses") << u"e"_qs << QList<qsizetype>{0, 2, 3};
    QTest::newRow("a contact with a name alone") << u"park"_qs << QList<qsizetype>{1};
    QTest::newRow("a second address") << u"office"_qs << QList<qsizetype>{2};
    QTest::newRow("a second number") << u"0999"_qs << QList<qsizetype>{2};
    QTest::newRow("digits in every number") << u"555"_qs << QList<qsizetype>{0, 2, 3};
    // Ann's name ends in "lee" and her company starts with "northwind". A search that joined the
    // texts with line breaks and looked across the joins would find this query; a match has to lie
    // within one text.
    QTest::newRow("across two texts of a contact") << u"lee\nnorthwind"_qs << QList<qsizetype>{};
    // The same rule between neighbours: "com" ends Ann's address and "bo" starts the next
    // contact's name.
    QTest::newRow("across two contacts") << u"com\nbo"_qs << QList<qsizetype>{};
    QTest::newRow("none") << u"zz"_qs << QList<qsizetype>{};
}

void TestContactRecords::searchOverAList()
{
    QFETCH(QString, query);
    QFETCH(QList<qsizetype>, found);
    const QList<Contact> contacts{
        recordsContact(u"Ann Lee"_qs, {u"+14805550123"_qs}, {u"ann@example.com"_qs}, u"Northwind"_qs),
        recordsContact(u"Bo Park"_qs, {}),
        recordsContact(u"Cy Ruiz"_qs, {u"+15205550777"_qs, u"+16025550999"_qs},
                       {u"cy@ruiz.test"_qs, u"office@cy.test"_qs}),
        recordsContact(u"Dee"_qs, {u"+14805550456"_qs})};
    // Query::from prepares the typed text once for the whole list. The loop below then asks each
    // contact on its own, which holds the two ways of searching to the same answer: for "ee" only
    // positions 0 and 3 may say yes.
    QCOMPARE(ContactSearch(contacts).matches(Contact::Query::from(query)), found);
    for (qsizetype at = 0; at < contacts.size(); ++at)
        QCOMPARE(contacts.at(at).matches(query), found.contains(at));
}

void TestContactRecords::sortsByNameKeepingTheOrderOfEquals_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("sorted");
    // This row and the next hold the same names with the two spellings of Anna swapped, and each
    // expects the order it was given. One row alone could also pass if case were used to break the
    // tie; the pair shows that equal names stay as they came.
    QTest::newRow("anna first") << QStringList{QStringLiteral("anna"), QStringLiteral("Bob"), QStringLiteral("Anna")}
                                << QStringList{QStringLiteral("anna"), QStringLiteral("Anna"), QStringLiteral("Bob")};
    QTest::newRow("Anna first") << QStringList{QStringLiteral("Anna"), QStringLiteral("anna"), QStringLiteral("Bob")}
                                << QStringList{QStringLiteral("Anna"), QStringLiteral("anna"), QStringLiteral("Bob")};
    // Digits compare as characters, not as numbers: after "room " the 1 of 10 sorts before the 9,
    // so Room 10 comes first.
    QTest::newRow("numbers inside names")
        << QStringList{QStringLiteral("Room 10"), QStringLiteral("room 9"), QStringLiteral("Alpha")}
        << QStringList{QStringLiteral("Alpha"), QStringLiteral("Room 10"), QStringLiteral("room 9")};
}

void TestContactRecords::sortsByNameKeepingTheOrderOfEquals()
{
    QFETCH(QStringList, names);
    QFETCH(QStringList, sorted);
    QList<Contact> contacts;
    for (const QString &name : names)
        contacts.append(recordsContact(name, {}));
    Contact::sortByName(contacts);
    QCOMPARE(namesOf(contacts), sorted);
}

void TestContactRecords::displayTextAndDialableNumbers()
{
    const Contact::Number plain{
        QStringLiteral("n1"), QStringLiteral("+14805550123"), QStringLiteral("external"), {}, {}};
    // A kind that is neither external nor short_code is still formatted and still dialable.
    const Contact::Number withExtension{
        QStringLiteral("n2"), QStringLiteral("+14805550124"), QStringLiteral("weird"), {}, QStringLiteral("12")};
    const Contact::Number shortCode{QStringLiteral("n3"), QStringLiteral("*98"), QStringLiteral("short_code"), {}, {}};
    QCOMPARE(plain.displayText(), QStringLiteral("(480) 555-0123"));
    QCOMPARE(withExtension.displayText(), QStringLiteral("(480) 555-0124 ext. 12"));
    QCOMPARE(shortCode.displayText(), QStringLiteral("*98"));
    Contact contact = recordsContact(QStringLiteral("Ann"), {});
    // The short code sits in the middle, so finding n2 last among two results shows that just this
    // entry was dropped and the others kept their order.
    contact.numbers = {plain, shortCode, withExtension};
    const QList<Contact::Number> dialable = contact.dialableNumbers();
    QCOMPARE(dialable.size(), 2);
    QCOMPARE(dialable.last().id, QStringLiteral("n2"));
}

void TestContactRecords::ownerOfANumber_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("owner");
    QTest::newRow("written with brackets") << QStringLiteral("(480) 555-0123") << QStringLiteral("Bea");
    // Bea holds +14805550199 only with extension 4. The bare number reaches a line that may be
    // shared, so it is not taken to be hers.
    QTest::newRow("only with an extension") << QStringLiteral("480 555 0199") << QString();
    QTest::newRow("not a number") << QStringLiteral("pizza") << QString();
    // Ann and Bea both hold this number, and Ann is earlier in the list passed in.
    QTest::newRow("first owner wins") << QStringLiteral("+1 602 555 0100") << QStringLiteral("Ann");
}

void TestContactRecords::ownerOfANumber()
{
    QFETCH(QString, typed);
    QFETCH(QString, owner);
    Contact ann = recordsContact(QStringLiteral("Ann"), {QStringLiteral("+16025550100")});
    Contact bea = recordsContact(
        QStringLiteral("Bea"),
        {QStringLiteral("+16025550100"), QStringLiteral("+14805550123"), QStringLiteral("+14805550199")});
    bea.numbers[2].extension = QStringLiteral("4");
    const std::optional<Contact> found = contactForNumber({ann, bea}, typed);
    // An empty string stands for "no owner" in the table, which works because both contacts have a
    // name.
    QCOMPARE(found ? found->name : QString(), owner);
}

void TestContactRecords::dialerEntries()
{
    // Of three numbers two become entries: the short code added below is left out. The extension
    // on the second neither drops it nor becomes part of the number to dial.
    Contact contact =
        recordsContact(QStringLiteral("Ann"), {QStringLiteral("+14805550123"), QStringLiteral("+14805550124")});
    contact.numbers[1].label = QStringLiteral("Mobile");
    contact.numbers[1].extension = QStringLiteral("9");
    contact.numbers.append({QStringLiteral("sc"), QStringLiteral("611"), QStringLiteral("short_code"), {}, {}});
    const QList<Dialer::Entry> entries = contactDialerEntries({contact});
    QCOMPARE(entries.size(), 2);
    // The key is built from the number's id, not the contact's, so two numbers of one contact stay
    // apart.
    QCOMPARE(entries[0].key, QStringLiteral("contact:n1"));
    QCOMPARE(entries[0].source, QStringLiteral("Shared"));
    QCOMPARE(entries[0].detail, QStringLiteral("(480) 555-0123"));
    QCOMPARE(entries[1].number, QStringLiteral("+14805550124"));
    QCOMPARE(entries[1].source, QStringLiteral("Shared · mobile"));
    QCOMPARE(entries[1].title, QStringLiteral("Ann"));
}

void TestContactRecords::wording()
{
    const Contact ann = recordsContact(QStringLiteral("Ann"), {QStringLiteral("+14805550123")});
    // With no user known, the wording falls back to the household form, the same as for a
    // residential account.
    QCOMPARE(ContactWords::audience(std::nullopt), QStringLiteral("everyone in your household"));
    QCOMPARE(ContactWords::audience(recordsUser(AccountKind::residential)),
             QStringLiteral("everyone in your household"));
    const auto prompt = ContactWords::deletePrompt(ann, recordsUser(AccountKind::business));
    QCOMPARE(prompt.title, QStringLiteral("Delete Ann?"));
    QCOMPARE(prompt.message,
             QStringLiteral("This removes it for everyone at Acme, with its numbers, email, company and "
                            "shared notes. Calls and voicemails stay."));
    const auto last = ContactWords::lastNumberPrompt(ann, std::nullopt);
    QCOMPARE(last.title, QStringLiteral("Remove Ann’s only number?"));
    QCOMPARE(last.message,
             QStringLiteral("A contact needs a number, so this deletes Ann for everyone in your "
                            "household, with its email, company and shared notes."));
}

void TestContactRecords::draftOfAContactAndItsBody()
{
    Contact contact = recordsContact(QStringLiteral("Ann"), {QStringLiteral("+14805550123")});
    contact.numbers.append({QStringLiteral("sc"), QStringLiteral("611"), QStringLiteral("short_code"),
                            QStringLiteral("Help"), QStringLiteral("7")});
    contact.always_rings = false;
    // Filling the draft formats an external number for reading, while a short code stays as
    // stored. Each row also gets an id of its own, checked below.
    ContactDraft draft = ContactDraft::fromContact(contact);
    QCOMPARE(draft.numbers[0].number, QStringLiteral("(480) 555-0123"));
    QCOMPARE(draft.numbers[1].number, QStringLiteral("611"));
    QCOMPARE(draft.numbers[1].ext, QStringLiteral("7"));
    QVERIFY(draft.numbers[0].id != draft.numbers[1].id);

    // The draft ends up with three number rows: an empty one labelled Mobile, one of spaces and a
    // real one. Only the real one is sent, so the Mobile label goes with its dropped row and the
    // expected label is null.
    ContactDraft typed = ContactDraft::withNumber(QString(), QStringLiteral("Mobile"));
    typed.name = QStringLiteral("Bo");
    typed.numbers[0].number = QString();
    ContactDraft::Number spaces;
    spaces.number = QStringLiteral("   ");
    ContactDraft::Number real;
    real.number = QStringLiteral("+1 480 555 0123 ");
    // An extension of nothing but spaces is sent as null, whereas the number keeps its trailing
    // space as typed.
    real.ext = QStringLiteral("  ");
    typed.numbers << spaces << real;
    // Empty email rows are sent, unlike empty number rows, so an email's position in the body
    // equals its row on the screen.
    typed.emails = {QStringLiteral("bo@example.com"), QString()};
    const QJsonObject body = JSONValue(typed.body()).toJson().toObject();
    const QJsonObject expected = QJsonDocument::fromJson(R"({"name":"Bo","numbers":[{"number":"+1 480 555 0123 ",
        "kind":"external","label":null,"extension":null}],"emails":["bo@example.com",""],"company":"","notes":""})")
                                     .object();
    QCOMPARE(body, expected);
    // The flag goes out even when false, because the contact had it set. The typed draft above
    // never set it, and its body has no such key.
    const QJsonObject withFlag = JSONValue(draft.body()).toJson().toObject();
    QCOMPARE(withFlag.value(QStringLiteral("always_rings")), QJsonValue(false));
    QCOMPARE(withFlag.value(QStringLiteral("numbers")).toArray().at(1).toObject().value(QStringLiteral("extension")),
             QJsonValue(QStringLiteral("7")));
}

// The server numbers the rows it was sent, the screen the rows it shows. Rows 0 and 1 are blank
// and not sent, so the server's numbers.0 is row 2 here, and numbers.1 points past the single sent
// row and becomes a general message.
void TestContactRecords::fieldErrorsLandOnTheirRows()
{
    ContactDraft draft = ContactDraft::withNumber(QString());
    ContactDraft::Number spaces;
    spaces.number = QStringLiteral("   ");
    ContactDraft::Number real;
    real.number = QStringLiteral("+1 480 555 0123");
    draft.numbers << spaces << real;
    const ContactDraft::Problems problems = draft.validate({
        {QStringLiteral("numbers.0.number"), QStringLiteral("first")},
        {QStringLiteral("numbers.0.number"), QStringLiteral("second")},
        {QStringLiteral("numbers.1"), QStringLiteral("beyond the sent rows")},
        {QStringLiteral("emails.2"), QStringLiteral("old")},
        {QStringLiteral("emails.2"), QStringLiteral("new")},
        {QStringLiteral("name"), QStringLiteral("Name it")},
        {QStringLiteral("tenant"), QStringLiteral("general")},
    });
    // Where one row has two messages, the first is kept for a number and the last for an email.
    // Email paths need no shift, since blank emails are sent too.
    QCOMPARE(problems.numberRows, (QMap<int, QString>{{2, QStringLiteral("first")}}));
    QCOMPARE(problems.emailRows, (QMap<int, QString>{{2, QStringLiteral("new")}}));
    QCOMPARE(problems.fields, (QMap<QString, QString>{{QStringLiteral("name"), QStringLiteral("Name it")}}));
    // Messages that belong to no field of the form are kept in the order they arrived, so nothing
    // the server said is lost.
    QCOMPARE(problems.general, (QStringList{QStringLiteral("beyond the sent rows"), QStringLiteral("general")}));
}

void TestContactRecords::refusals_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("currentName");
    QTest::addColumn<QString>("holderName");
    // A complete contact as JSON text, spliced into the raw body below so that the refusal has to
    // parse it like a real answer.
    const QByteArray current =
        QJsonDocument(contactJson(QStringLiteral("c1"), QStringLiteral("Ann B"), {}, 9)).toJson();
    QTest::newRow("stale with the current contact")
        << QByteArray(R"({"error":{"code":"stale_revision","message":"m","contact":)" + current + "}}")
        << QStringLiteral("stale_revision") << QStringLiteral("Ann B") << QString();
    // An id alone is not enough to decode a contact. The refusal still gives its code and just
    // lacks the current contact, so a bad attachment does not hide the reason.
    QTest::newRow("stale with an unreadable contact")
        << QByteArray(R"({"error":{"code":"stale_revision","message":"m","contact":{"id":"c1"}}})")
        << QStringLiteral("stale_revision") << QString() << QString();
    // For this code the attached contact is the one holding the number. It is read as the holder,
    // for which id and name are enough, and not as the current version.
    QTest::newRow("number taken") << QByteArray(
        R"({"error":{"code":"number_taken","message":"m","contact":{"id":"c2","name":"Bo"}}})")
                                  << QStringLiteral("number_taken") << QString() << QStringLiteral("Bo");
    QTest::newRow("number taken, holder without a name")
        << QByteArray(R"({"error":{"code":"number_taken","message":"m","contact":{"id":"c2","name":3}}})")
        << QStringLiteral("number_taken") << QString() << QString();
    QTest::newRow("no detail") << QByteArray() << QString() << QString() << QString();
}

void TestContactRecords::refusals()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, code);
    QFETCH(QString, currentName);
    QFETCH(QString, holderName);
    const ContactRefusal refusal = ContactRefusal::from(refusalError(409, body));
    // Absent values are folded into empty strings, so one table can describe both a missing part
    // and a present one.
    QCOMPARE(refusal.code.value_or(QString()), code);
    QCOMPARE(refusal.current ? refusal.current->name : QString(), currentName);
    QCOMPARE(refusal.holder ? refusal.holder->name : QString(), holderName);
    // An error raised without a server answer gives a refusal with no code, instead of being
    // thrown on.
    QVERIFY(!ContactRefusal::from(std::make_exception_ptr(ValidationError(QStringLiteral("x")))).code);
}

OSTRANE_TEST_MAIN(TestContactRecords)
#include "tst_ContactRecords.moc"
