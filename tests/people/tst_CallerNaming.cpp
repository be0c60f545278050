/*
 * Drives the state objects behind the caller's contact section and the name, rename and move
 * sheets directly, without a window. Each test loads a ContactsStore from a stub server, hands the
 * store and the toasts to a state object, acts as the user would, and then reads the request log,
 * the toast text and the store. The store and the tests share one manual clock, so the time
 * allowed for Undo passes when a test advances it. Contacts carry a revision number, and several
 * tests follow it from one server answer into the next request.
 */
#include "contacts/ContactJson.h"
#include "contacts/store/ContactsStore.h"
#include "people/move/MoveNumberSheetState.h"
#include "people/naming/CallerNamingState.h"
#include "people/naming/NameNumberSheetState.h"
#include "people/naming/RenameSheetState.h"
#include "support/TestRegistry.h"
#include "support/calling/ManualScheduler.h"
#include "support/session/SessionFixture.h"
#include "ui/toasts/MacToasts.h"

#include <QAbstractItemModelTester>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using namespace ostrane;
using namespace ostrane::test;

namespace {

// The base of the contact routes. Tests append an id, as in "/c1", to rename a contact, and
// "/c1/numbers" to add or remove its numbers.
const QString kContacts = QStringLiteral("tenants/t1/contacts");

// Text that is not a JSON object gives an empty object, so a malformed body shows up as a failed
// comparison in the test that reads it.
QJsonObject bodyOf(const QByteArray &body)
{
    return QJsonDocument::fromJson(body).object();
}

// The refusal a server gives when the revision sent is out of date. It carries the contact as it
// stands now, which is where the sheet can learn the newer revision without another read.
StubResponse staleAnswer(const QJsonObject &current)
{
    return StubResponse::json(409,
                              QJsonObject{{QStringLiteral("error"),
                                           QJsonObject{{QStringLiteral("code"), QStringLiteral("stale_revision")},
                                                       {QStringLiteral("message"), QStringLiteral("Changed")},
                                                       {QStringLiteral("contact"), current}}}});
}

// Takes the number by value, so the extension goes into a copy that is then returned.
QJsonObject withExtension(QJsonObject number)
{
    number.insert(QStringLiteral("extension"), QStringLiteral("22"));
    return number;
}

} // namespace

/// Naming a caller's number, renaming its contact and moving a number, against the stand-in
/// API: what each sheet sends, what its toast says and what its Undo sends.
class TestCallerNaming : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void callerIDLines_data();
    void callerIDLines();
    void findsTheSavedContactOnlyWithoutExtension();
    void removingTheSavedNameWaitsAndUndoes();
    void renameAfterAStaleRefusalSendsTheServersRevision();
    void renameUndoSendsTheFormerName();
    void newContactSendsTheTrimmedNameAndLabel();
    void addingToAVanishedContactSendsNothing();
    void undoOfAnAdditionFindsAReformattedNumber();
    void moveSheetListsAndMoves();

private:
    std::unique_ptr<SessionFixture> m_fixture;
    // Shared with the store, so a test can move the store's time forward without really waiting.
    std::shared_ptr<ManualScheduler> m_clock;
    std::unique_ptr<ContactsStore> m_store;
    std::unique_ptr<MacToasts> m_toasts;
    /// Loads the store with these contacts.
    void load(const QJsonArray &contacts);
};

// Qt Test calls this before each test function and each data row, so request counts start from
// nothing and no contact carries over. The order matters: the store takes the session, so the
// fixture has to exist first.
void TestCallerNaming::init()
{
    m_fixture = std::make_unique<SessionFixture>(true);
    m_fixture->signIn(QStringLiteral("tok"));
    m_fixture->server.route("GET", QStringLiteral("extension-directory"), StubResponse::data(QJsonArray{}));
    m_clock = std::make_shared<ManualScheduler>();
    m_store = std::make_unique<ContactsStore>(m_fixture->session.get(), m_clock);
    m_toasts = std::make_unique<MacToasts>();
}

// Takes things down in the reverse order of init(). The store was given a plain pointer to the
// fixture's session, so it has to go before the fixture does.
void TestCallerNaming::cleanup()
{
    m_toasts.reset();
    m_store.reset();
    m_fixture.reset();
}

// Waits for the refresh to finish, so the state objects set up after this call find the contacts
// at once and need no start() of their own.
void TestCallerNaming::load(const QJsonArray &contacts)
{
    m_fixture->server.route("GET", kContacts, StubResponse::data(contacts));
    await(m_store->refresh());
    QVERIFY(m_store->loaded());
}

void TestCallerNaming::callerIDLines_data()
{
    QTest::addColumn<QString>("callerID");
    QTest::addColumn<QString>("line");
    const QString none = QStringLiteral("Caller ID had no usable name for this number.");
    QTest::newRow("empty") << QString() << none;
    QTest::newRow("spaces only") << QStringLiteral("   ") << none;
    // Text made up of digits and punctuation counts as no name: showing the number again as its
    // own name would tell the user nothing.
    QTest::newRow("digits only") << QStringLiteral("+1 480-555-0123") << none;
    // The outer blanks and the tab are cut and the capitals softened, so "  ACME PLUMBING\t" is
    // shown as "Acme Plumbing".
    QTest::newRow("capitals with blanks") << QStringLiteral("  ACME PLUMBING\t")
                                          << QStringLiteral("Until it’s named, calls show the caller ID “Acme "
                                                            "Plumbing”.");
}

void TestCallerNaming::callerIDLines()
{
    QFETCH(QString, callerID);
    QFETCH(QString, line);
    CallerNamingState naming;
    naming.setCallerID(callerID);
    QCOMPARE(naming.callerIDLine(), line);
    NameNumberSheetState sheet;
    sheet.setCallerID(callerID);
    // The sheet's suggested name must be empty in exactly those rows where the section says there
    // is no usable name. This keeps the two classes agreed on what a usable caller ID is.
    QCOMPARE(sheet.name().isEmpty(), line == QStringLiteral("Caller ID had no usable name for this number."));
}

void TestCallerNaming::findsTheSavedContactOnlyWithoutExtension()
{
    CallerNamingState naming;
    naming.setContacts(m_store.get());
    // Written differently from the stored +14805550123 on purpose: the match has to compare the
    // numbers, not their text.
    naming.setNumber(QStringLiteral("(480) 555-0123"));
    QVERIFY(!naming.loaded());
    // The section's start loads a store that has not loaded yet.
    m_fixture->server.route(
        "GET", kContacts,
        StubResponse::data(QJsonArray{
            contactJson(QStringLiteral("c1"), QStringLiteral("Desk"),
                        QJsonArray{withExtension(numberJson(QStringLiteral("n1"), QStringLiteral("+14805550123")))}),
            contactJson(QStringLiteral("c2"), QStringLiteral("Ann"),
                        QJsonArray{numberJson(QStringLiteral("n2"), QStringLiteral("+14805550123")),
                                   numberJson(QStringLiteral("n3"), QStringLiteral("+14805550199")),
                                   numberJson(QStringLiteral("n4"), QStringLiteral("+14805550100"))})}));
    naming.start();
    QTRY_VERIFY(naming.loaded());
    // The entry with an extension never matches; the other contact does.
    QVERIFY(naming.found());
    // Desk comes first in the list and has the same number, but with extension 22. Getting Ann
    // shows that Desk was passed over; taking the first match would have returned Desk.
    QCOMPARE(naming.contactName(), QStringLiteral("Ann"));
    QCOMPARE(naming.contactLine(), QStringLiteral("Shared contact · 3 numbers"));
    // The same text as the line above, cut before the dot so that the separator stays with the
    // second piece.
    QCOMPARE(naming.contactPieces(), (QStringList{u"Shared contact"_qs, u"· 3 numbers"_qs}));
    QCOMPARE(naming.renameNote(), QStringLiteral("Renaming changes the name for all 3 numbers on Ann."));
    naming.rename();
    // The value names both the open sheet and its contact: "rename-" followed by the id c2. Naming
    // a number without a contact gives plain "name", as the end of this test shows.
    QCOMPARE(naming.naming(), QStringLiteral("rename-c2"));
    naming.closeNaming();
    // Text that is no phone number finds no contact and drops the earlier match, yet the section
    // can still open the naming sheet.
    naming.setNumber(QStringLiteral("not a number"));
    QVERIFY(!naming.found());
    naming.nameNumber();
    QCOMPARE(naming.naming(), QStringLiteral("name"));
}

void TestCallerNaming::removingTheSavedNameWaitsAndUndoes()
{
    load(QJsonArray{contactJson(QStringLiteral("c1"), QStringLiteral("Dr. Lee Inc."),
                                QJsonArray{numberJson(QStringLiteral("n1"), QStringLiteral("+14805550123")),
                                           numberJson(QStringLiteral("n2"), QStringLiteral("+14805550199"))})});
    CallerNamingState naming;
    naming.setContacts(m_store.get());
    // setProperty takes the name as text. If the class stopped declaring "toasts", Qt would just
    // attach a dynamic property, and the mistake would surface later, at the toast checks.
    naming.setProperty("toasts", QVariant::fromValue(m_toasts.get()));
    naming.setProperty("session", QVariant::fromValue(m_fixture->session.get()));
    naming.setNumber(QStringLiteral("+14805550123"));
    QVERIFY(naming.found());
    // Asking raises the question and changes nothing yet; the number comes off in confirmRemove().
    naming.askRemove();
    QVERIFY(naming.removing());
    QCOMPARE(naming.removeButton(), QStringLiteral("Remove"));
    QCOMPARE(naming.removeMessage(),
             QStringLiteral("(480) 555-0123 comes off Dr. Lee Inc.. Its other numbers keep the "
                            "name."));
    naming.confirmRemove();
    QVERIFY(!naming.removing());
    // The number is off at once; the name ending in a full stop gets no second one.
    QVERIFY(!naming.found());
    QCOMPARE(m_toasts->message(), QStringLiteral("Removed from Dr. Lee Inc."));
    // Undo while the removal is still waiting puts the number back in the store. Nothing has been
    // sent, so there is nothing to reverse on the server.
    m_toasts->undoCurrent();
    QTRY_VERIFY(naming.found());
    // Time passing after the undo must not wake the cancelled removal, so the log must still hold
    // no DELETE.
    m_clock->advance(10);
    QVERIFY(m_fixture->server.requestsTo("DELETE", kContacts + QStringLiteral("/c1/numbers/n1")).isEmpty());

    // Once more, and the window runs out: the request goes, and Undo comes too late.
    m_fixture->server.route("DELETE", kContacts + QStringLiteral("/c1/numbers/n1"),
                            StubResponse::data(contactJson(
                                QStringLiteral("c1"), QStringLiteral("Dr. Lee Inc."),
                                QJsonArray{numberJson(QStringLiteral("n2"), QStringLiteral("+14805550199"))}, 2)));
    naming.askRemove();
    naming.confirmRemove();
    // Advancing by the store's own constant ends the waiting time exactly, and the held request
    // goes out.
    m_clock->advance(ContactsStore::kUndoSeconds);
    QTRY_COMPARE(m_fixture->server.requestsTo("DELETE", kContacts + QStringLiteral("/c1/numbers/n1")).size(), 1);
    // Waits until the request has been answered too, so the Undo below meets a finished removal
    // and not one under way.
    QTRY_VERIFY(m_store->sending().isEmpty());
    m_toasts->undoCurrent();
    QTRY_COMPARE(m_toasts->message(), QStringLiteral("It was already sent, so it can’t be undone."));
}

void TestCallerNaming::renameAfterAStaleRefusalSendsTheServersRevision()
{
    // The contact is loaded at revision 3 while the refusal below reports revision 7, so the two
    // requests show which revision each one took.
    load(QJsonArray{contactJson(QStringLiteral("c1"), QStringLiteral("Ann"),
                                QJsonArray{numberJson(QStringLiteral("n1"), QStringLiteral("+14805550123"))}, 3)});
    const QString path = kContacts + QStringLiteral("/c1");
    m_fixture->server.route(
        "PATCH", path,
        staleAnswer(contactJson(QStringLiteral("c1"), QStringLiteral("Ann B"),
                                QJsonArray{numberJson(QStringLiteral("n1"), QStringLiteral("+14805550123"))}, 7)));
    RenameSheetState sheet;
    sheet.setContacts(m_store.get());
    sheet.setProperty("toasts", QVariant::fromValue(m_toasts.get()));
    sheet.setContactId(QStringLiteral("c1"));
    QCOMPARE(sheet.title(), QStringLiteral("Rename Ann"));
    QCOMPARE(sheet.name(), QStringLiteral("Ann"));
    QVERIFY(!sheet.canSave());
    // The name is trimmed before it is compared, so added blanks are no change. A difference in
    // case is one: " ann " becomes "ann", which differs from "Ann" and can be saved.
    sheet.setName(QStringLiteral("  Ann  "));
    QVERIFY(!sheet.canSave());
    sheet.setName(QStringLiteral(" ann "));
    QVERIFY(sheet.canSave());
    sheet.save();
    QTRY_VERIFY(!sheet.saving());
    // The text comes from the server's message. The sheet has not finished and keeps the typed
    // name, so the user can save again as it is.
    QCOMPARE(sheet.failure(), QStringLiteral("Changed"));
    // Created after the refusal, so the single signal expected below belongs to the second
    // attempt.
    QSignalSpy done(&sheet, &RenameSheetState::done);
    m_fixture->server.route("PATCH", path,
                            StubResponse::data(contactJson(
                                QStringLiteral("c1"), QStringLiteral("ann"),
                                QJsonArray{numberJson(QStringLiteral("n1"), QStringLiteral("+14805550123"))}, 8)));
    // Nothing is typed again. The sheet sends the same name, now with revision 7 taken from the
    // refusal; sending 3 once more would be refused for the same reason.
    sheet.save();
    QTRY_COMPARE(done.size(), 1);
    const auto sent = m_fixture->server.requestsTo("PATCH", path);
    QCOMPARE(sent.size(), 2);
    // Compares the whole body, so an extra field fails as well as a wrong one. The name is sent
    // trimmed, without the blanks that were typed.
    QCOMPARE(bodyOf(sent.at(0).body),
             (QJsonObject{{QStringLiteral("revision"), 3}, {QStringLiteral("name"), QStringLiteral("ann")}}));
    QCOMPARE(bodyOf(sent.at(1).body).value(QStringLiteral("revision")).toInt(), 7);
    QCOMPARE(m_toasts->message(), QStringLiteral("Renamed to ann."));
}

void TestCallerNaming::renameUndoSendsTheFormerName()
{
    load(QJsonArray{contactJson(QStringLiteral("c1"), QStringLiteral("Ann"),
                                QJsonArray{numberJson(QStringLiteral("n1"), QStringLiteral("+14805550123"))}, 3)});
    const QString path = kContacts + QStringLiteral("/c1");
    m_fixture->server.route("PATCH", path,
                            StubResponse::data(contactJson(
                                QStringLiteral("c1"), QStringLiteral("Acme Inc."),
                                QJsonArray{numberJson(QStringLiteral("n1"), QStringLiteral("+14805550123"))}, 4)));
    RenameSheetState sheet;
    sheet.setContacts(m_store.get());
    sheet.setProperty("toasts", QVariant::fromValue(m_toasts.get()));
    sheet.setContactId(QStringLiteral("c1"));
    sheet.setName(QStringLiteral("Acme Inc."));
    sheet.save();
    QTRY_COMPARE(m_toasts->message(), QStringLiteral("Renamed to Acme Inc."));
    m_toasts->undoCurrent();
    QTRY_COMPARE(m_fixture->server.requestsTo("PATCH", path).size(), 2);
    // The undo is a second rename back to "Ann". It uses revision 4 from the answer to the first
    // rename; revision 3, which the contact was loaded with, would be out of date by then.
    QCOMPARE(bodyOf(m_fixture->server.requestsTo("PATCH", path).at(1).body),
             (QJsonObject{{QStringLiteral("revision"), 4}, {QStringLiteral("name"), QStringLiteral("Ann")}}));
}

void TestCallerNaming::newContactSendsTheTrimmedNameAndLabel()
{
    load(QJsonArray{});
    m_fixture->server.route(
        "POST", kContacts,
        StubResponse::data(contactJson(QStringLiteral("c9"), QStringLiteral("Bo"),
                                       QJsonArray{numberJson(QStringLiteral("n9"), QStringLiteral("+14805550123"))})));
    NameNumberSheetState sheet;
    sheet.setContacts(m_store.get());
    sheet.setProperty("toasts", QVariant::fromValue(m_toasts.get()));
    sheet.setNumber(QStringLiteral("+14805550123"));
    QCOMPARE(sheet.saveTitle(), QStringLiteral("Save Contact"));
    // Blanks alone trim to nothing, and a contact needs a name.
    sheet.setName(QStringLiteral("   "));
    QVERIFY(!sheet.canSave());
    sheet.setName(QStringLiteral("  Bo \t"));
    // An empty label stands for no label. This replaces the default, which is "Mobile" when
    // nothing is set, as the addition test further down shows.
    sheet.setLabel(QString());
    QSignalSpy done(&sheet, &NameNumberSheetState::done);
    sheet.save();
    QTRY_COMPARE(done.size(), 1);
    const QJsonObject body = bodyOf(m_fixture->server.requestsTo("POST", kContacts).constFirst().body);
    QCOMPARE(body.value(QStringLiteral("name")).toString(), QStringLiteral("Bo"));
    const QJsonObject number = body.value(QStringLiteral("numbers")).toArray().at(0).toObject();
    QCOMPARE(number.value(QStringLiteral("number")).toString(), QStringLiteral("+14805550123"));
    // A missing key would read as undefined, for which isNull() is false. The label therefore has
    // to be in the request as an explicit null.
    QVERIFY(number.value(QStringLiteral("label")).isNull());
    QCOMPARE(m_toasts->message(), QStringLiteral("Bo saved for everyone."));
    // Unlike adding a number to a contact or renaming one, making a new contact offers no Undo.
    QVERIFY(!m_toasts->hasUndo());
}

void TestCallerNaming::addingToAVanishedContactSendsNothing()
{
    load(QJsonArray{contactJson(QStringLiteral("c1"), QStringLiteral("Ann"),
                                QJsonArray{numberJson(QStringLiteral("n1"), QStringLiteral("+14805550100"))})});
    NameNumberSheetState sheet;
    // Checks the model's signals and row counts at each change for the rest of the test. It is
    // attached before the contacts are set, so the first filling is covered too.
    QAbstractItemModelTester tester(sheet.candidates(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    sheet.setContacts(m_store.get());
    sheet.setNumber(QStringLiteral("+14805550123"));
    sheet.setWay(NameNumberSheetState::kAddWay);
    QCOMPARE(sheet.joinNote(), QStringLiteral("Choose the contact this number belongs to."));
    QVERIFY(!sheet.canSave());
    sheet.choose(QStringLiteral("c1"));
    QVERIFY(sheet.canSave());
    QCOMPARE(sheet.saveTitle(), QStringLiteral("Add to Contact"));
    QCOMPARE(sheet.joinNote(),
             QStringLiteral("(480) 555-0123 joins Ann. Its calls show “Ann” from now on, past calls too."));
    // Someone deletes Ann: the sheet offers nothing to add to, and never makes a new contact.
    m_store->forget(QStringLiteral("c1"));
    QVERIFY(!sheet.canSave());
    // Called although canSave() is false: Return or a late click could still get here, so save()
    // has to refuse by itself.
    sheet.save();
    QCOMPARE(sheet.joinNote(), QStringLiteral("Choose the contact this number belongs to."));
    // Two paths are checked, since a wrong save could either make a new contact or add to the one
    // that is gone.
    QVERIFY(m_fixture->server.requestsTo("POST", kContacts).isEmpty());
    QVERIFY(m_fixture->server.requestsTo("POST", kContacts + QStringLiteral("/c1/numbers")).isEmpty());
}

void TestCallerNaming::undoOfAnAdditionFindsAReformattedNumber()
{
    load(QJsonArray{contactJson(QStringLiteral("c1"), QStringLiteral("Ann"),
                                QJsonArray{numberJson(QStringLiteral("n1"), QStringLiteral("+14805550100"))}, 2)});
    const QString numbers = kContacts + QStringLiteral("/c1/numbers");
    // The server answers with the number in its international form.
    m_fixture->server.route(
        "POST", numbers,
        StubResponse::data(contactJson(QStringLiteral("c1"), QStringLiteral("Ann"),
                                       QJsonArray{numberJson(QStringLiteral("n1"), QStringLiteral("+14805550100")),
                                                  numberJson(QStringLiteral("n2"), QStringLiteral("+14805550123"))},
                                       3)));
    m_fixture->server.route("DELETE", numbers + QStringLiteral("/n2"),
                            StubResponse::data(contactJson(
                                QStringLiteral("c1"), QStringLiteral("Ann"),
                                QJsonArray{numberJson(QStringLiteral("n1"), QStringLiteral("+14805550100"))}, 4)));
    NameNumberSheetState sheet;
    sheet.setContacts(m_store.get());
    sheet.setProperty("toasts", QVariant::fromValue(m_toasts.get()));
    // Typed in local form, while the answer above lists the number as +14805550123 under the new
    // id n2. Undo needs that id, so it has to recognise the two forms as the same number.
    sheet.setNumber(QStringLiteral("(480) 555-0123"));
    sheet.setWay(NameNumberSheetState::kAddWay);
    // No contact here matches "zz", so Ann is filtered out of the list. The choice that follows
    // must still hold, since it goes by id and not by what is visible.
    sheet.setFind(QStringLiteral("zz"));
    sheet.choose(QStringLiteral("c1"));
    sheet.save();
    QTRY_COMPARE(m_toasts->message(), QStringLiteral("Added to Ann."));
    const QJsonObject body = bodyOf(m_fixture->server.requestsTo("POST", numbers).constFirst().body);
    // The number goes out as it was typed, with the revision the contact was loaded with. The
    // label was never set, so the default "Mobile" is sent.
    QCOMPARE(body,
             (QJsonObject{{QStringLiteral("revision"), 2},
                          {QStringLiteral("number"), QStringLiteral("(480) 555-0123")},
                          {QStringLiteral("label"), QStringLiteral("Mobile")}}));
    m_toasts->undoCurrent();
    // Sent at once, with the revision the addition returned.
    QTRY_COMPARE(m_fixture->server.requestsTo("DELETE", numbers + QStringLiteral("/n2")).size(), 1);
    // The addition raised the contact from revision 2 to 3, so the removal has to name 3.
    QCOMPARE(m_fixture->server.requestsTo("DELETE", numbers + QStringLiteral("/n2")).constFirst().query,
             QStringLiteral("revision=3"));
}

void TestCallerNaming::moveSheetListsAndMoves()
{
    QJsonArray contacts;
    // Makes c0 to c6, named Person 0 to Person 6, with the numbers +14805550100 to +14805550106.
    // Each has one number, which matters for the deletion below.
    for (int i = 0; i < 7; ++i) {
        contacts.append(
            contactJson(QStringLiteral("c%1").arg(i), QStringLiteral("Person %1").arg(i),
                        QJsonArray{numberJson(QStringLiteral("n%1").arg(i), QStringLiteral("+1480555010%1").arg(i))}));
    }
    load(contacts);
    MoveNumberSheetState sheet;
    QAbstractItemModelTester tester(sheet.candidates(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    sheet.setContacts(m_store.get());
    sheet.setProperty("toasts", QVariant::fromValue(m_toasts.get()));
    sheet.setContactId(QStringLiteral("c0"));
    sheet.setNumberId(QStringLiteral("n0"));
    // Seven contacts: no search; the source is never listed.
    QVERIFY(!sheet.showsSearch());
    // Seven contacts less c0, the one the number is moving from.
    QCOMPARE(sheet.candidates()->rowCount(), 6);
    QCOMPARE(sheet.title(), QStringLiteral("Move (480) 555-0100"));
    // The move would leave Person 0 without a number, so that contact is deleted with it, and the
    // button has to say so beforehand.
    QVERIFY(sheet.onlyNumber());
    QCOMPARE(sheet.confirmTitle(), QStringLiteral("Move and Delete Person 0"));
    Contact zed;
    zed.id = QStringLiteral("c7");
    // The full stop at the end is deliberate: the toast checked below must not add a second one.
    zed.name = QStringLiteral("Zed.");
    zed.numbers = {
        Contact::Number{QStringLiteral("n7"), QStringLiteral("+14805550177"), QStringLiteral("external"), {}, {}}};
    // Puts an eighth contact straight into the store without a request. Eight is enough for the
    // search field to appear, where seven was not.
    m_store->remember(zed);
    QVERIFY(sheet.showsSearch());
    // Two digits match no number, three do.
    sheet.setFind(QStringLiteral("01"));
    // The digits 01 do occur in these numbers, so the empty list shows that a search this short is
    // not tried against them. Four digits, 0103, leave just Person 3.
    QCOMPARE(sheet.candidates()->rowCount(), 0);
    sheet.setFind(QStringLiteral("0103"));
    QCOMPARE(sheet.candidates()->rowCount(), 1);
    sheet.setFind(QString());
    sheet.choose(QStringLiteral("c7"));
    // Hides Zed after he was chosen. The filter narrows the list but must not clear the choice, so
    // the move still goes to c7.
    sheet.setFind(QStringLiteral("Person"));
    QSignalSpy moved(&sheet, &MoveNumberSheetState::moved);
    sheet.move();
    // Read straight after the call, without waiting: the sheet reports the move at once and does
    // not hold the user until the server has answered.
    QCOMPARE(moved.size(), 1);
    QCOMPARE(moved.at(0).at(0).toString(), QStringLiteral("c7"));
    QCOMPARE(m_toasts->message(), QStringLiteral("Moved to Zed. Person 0 deleted."));
    // The move is held in the store with its destination, which is what leaves time to undo it.
    QVERIFY(m_store->waiting());
    QCOMPARE(m_store->waiting()->to->id, QStringLiteral("c7"));
}

OSTRANE_TEST_MAIN(TestCallerNaming)
#include "tst_CallerNaming.moc"
