/*
 * Runs the contact editor's state object against a stub server and checks what it sends and what
 * it shows afterwards. Setup signs a session in, serves a contact list holding Ann at revision 3
 * and loads it into a store. A test then routes the write answer it needs, gives an editor the
 * store and perhaps a contact id, edits through the setters and calls save. Answers arrive through
 * the event loop, so outcomes are awaited with the QTRY macros before the remaining state is
 * compared. Tests that need another list route it over the one from setup, and refresh the store
 * when the editor must start from it.
 */
#include "contacts/ContactJson.h"
#include "contacts/store/ContactsStore.h"
#include "people/editor/ContactEditorState.h"
#include "support/TestRegistry.h"
#include "support/session/SessionFixture.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>
#include <QUuid>

using namespace ostrane;
using namespace ostrane::test;

namespace {

// The collection's path: the list is read and new contacts are posted here, while changes to Ann
// go to the same path with "/c1" appended.
const QString kEditorPath = QStringLiteral("tenants/t1/contacts");

// Builds Ann with the fixed id c1 and one number, so two calls differ just in revision and name.
// Revision 3 is the copy the store starts with; revision 4 plays the server's copy after a change.
QJsonObject editorAnn(qint64 revision, const QString &name = QStringLiteral("Ann"))
{
    return contactJson(QStringLiteral("c1"), name,
                       QJsonArray{numberJson(QStringLiteral("n1"), QStringLiteral("+14805550123"))}, revision);
}

// Refusals nest their details under "error", unlike the successful answers, which the tests build
// with StubResponse::data.
StubResponse refusal(int status, const QJsonObject &error)
{
    return StubResponse::json(status, QJsonObject{{QStringLiteral("error"), error}});
}

} // namespace

/// The contact editor's save and its outcomes against the stand-in API: the baseline, one
/// request for a double press, taking theirs after a conflict, the deleted contact, field
/// problems with the holder of a taken number, and one failure line.
class TestContactEditorState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void anUntouchedDraftCannotBeSaved();
    void aDoublePressSendsOnce();
    void discardingTakesTheirs();
    void aDeletedContactIsADeadEnd();
    void refusedValuesLandOnTheirRows();
    void aFailureWithoutProblemsIsOneLine();
    void addAndRemoveEmailsUpToFive();
    void numberRowsAreInsertedAndRemovedInPlace();
    void refusedAddressesLandOnTheirRows();
    void theRenameNoticeCountsTheNumbers();
    void labelsAreChosenPerRow();
    void aNewContactWhoseAnswerWasLostIsAddedOnce();
    void aSaveOutAtQuitIsOfferedAgain_data();
    void aSaveOutAtQuitIsOfferedAgain();

private:
    void edit(ContactEditorState &editor);
    // Declared before the store because the store is built on this fixture's session: members are
    // destroyed in reverse order, so the store goes first.
    std::unique_ptr<SessionFixture> m_fixture;
    std::unique_ptr<ContactsStore> m_store;
};

// Qt Test calls this before each test function, and again for each data row, so routes and
// recorded requests start afresh and a test may replace a route without affecting the next.
void TestContactEditorState::init()
{
    m_fixture = std::make_unique<SessionFixture>(true);
    m_fixture->signIn(QStringLiteral("tok"));
    m_fixture->server.route("GET", QStringLiteral("extension-directory"), StubResponse::data(QJsonArray{}));
    m_fixture->server.route("GET", kEditorPath, StubResponse::data(QJsonArray{editorAnn(3)}));
    m_store = std::make_unique<ContactsStore>(m_fixture->session.get());
    // The list has to be in the store before a test names c1, since the editors are filled from
    // it.
    await(m_store->refresh());
}

void TestContactEditorState::cleanup()
{
    // The store was given a raw pointer to the fixture's session, so it must go before the fixture
    // does.
    m_store.reset();
    m_fixture.reset();
}

// Opens Ann in the given editor. The fixture's store must already hold her, and must outlive the
// editor's use of it.
void TestContactEditorState::edit(ContactEditorState &editor)
{
    // Checks the rows model through every change the test makes; parented to the editor.
    new QAbstractItemModelTester(editor.rows(), QAbstractItemModelTester::FailureReportingMode::QtTest, &editor);
    // The store goes in before the contact id, so that Ann's record can be found when the id is
    // set.
    editor.setProperty("contacts", QVariant::fromValue(m_store.get()));
    editor.setContactId(QStringLiteral("c1"));
}

// Saving is allowed by comparing the draft with the baseline the editor was filled from, not by
// remembering that something was typed.
void TestContactEditorState::anUntouchedDraftCannotBeSaved()
{
    ContactEditorState editor;
    edit(editor);
    QCOMPARE(editor.name(), QStringLiteral("Ann"));
    QVERIFY(!editor.canSave());
    editor.setName(QStringLiteral("Ann B"));
    QVERIFY(editor.canSave());
    // Typing the old name back makes the draft equal to its baseline again, so the earlier edit no
    // longer counts as a change.
    editor.setName(QStringLiteral("Ann"));
    QVERIFY(!editor.canSave());
    // Three spaces differ from "Ann", yet a name that is blank once trimmed cannot be saved.
    editor.setName(QStringLiteral("   "));
    QVERIFY(!editor.canSave());

    // With no contact id set, the editor is for a new contact. A name alone is enough to save it:
    // its number row is still blank at that point.
    ContactEditorState fresh;
    fresh.setProperty("contacts", QVariant::fromValue(m_store.get()));
    QVERIFY(fresh.isNew());
    QCOMPARE(fresh.saveTitle(), QStringLiteral("Add Contact"));
    QVERIFY(!fresh.canSave());
    fresh.setName(QStringLiteral("Bo"));
    QVERIFY(fresh.canSave());
}

// Both presses happen before control returns to the event loop, and the answer is held back by 100
// ms, so the second save() meets a request that is still out and must do nothing.
void TestContactEditorState::aDoublePressSendsOnce()
{
    m_fixture->server.route("PATCH", kEditorPath + QStringLiteral("/c1"),
                            StubResponse::data(editorAnn(4, QStringLiteral("Ann B"))).withDelay(100));
    ContactEditorState editor;
    edit(editor);
    QSignalSpy saved(&editor, &ContactEditorState::saved);
    editor.setName(QStringLiteral("Ann B"));
    editor.save();
    editor.save();
    // Waits for the save to complete before counting, so the one request seen below is the one
    // that was answered.
    QTRY_COMPARE(saved.size(), 1);
    QCOMPARE(m_fixture->server.requestsTo("PATCH", kEditorPath + QStringLiteral("/c1")).size(), 1);
}

// The refusal carries the server's current contact inside the error, which lets the editor show
// the other version and adopt it without another request being set up here.
void TestContactEditorState::discardingTakesTheirs()
{
    m_fixture->server.route("PATCH", kEditorPath + QStringLiteral("/c1"),
                            refusal(409,
                                    QJsonObject{{QStringLiteral("code"), QStringLiteral("stale_revision")},
                                                {QStringLiteral("message"), QStringLiteral("Changed")},
                                                {QStringLiteral("contact"), editorAnn(4, QStringLiteral("Theirs"))}}));
    ContactEditorState editor;
    edit(editor);
    editor.setName(QStringLiteral("Mine"));
    editor.save();
    QTRY_VERIFY(editor.conflict());
    // The lines are the other version's name followed by its number in display form: the stored
    // +14805550123 reads (480) 555-0123.
    QCOMPARE(editor.conflictLines(), (QStringList{QStringLiteral("Theirs"), QStringLiteral("(480) 555-0123")}));
    // Until the conflict is settled the draft keeps "Mine" but cannot be saved, so the other
    // person's change is not overwritten by a second press.
    QVERIFY(!editor.canSave());
    QCOMPARE(editor.name(), QStringLiteral("Mine"));
    editor.discardMyChanges();
    QVERIFY(!editor.conflict());
    QCOMPARE(editor.name(), QStringLiteral("Theirs"));
    // Discarding moves the baseline as well as the draft: both are now "Theirs", so there is no
    // difference left to save.
    QVERIFY(!editor.canSave());
}

// A 404 for the change means the contact is gone, a state of its own that blocks saving, since
// repeating the request could not succeed.
void TestContactEditorState::aDeletedContactIsADeadEnd()
{
    m_fixture->server.route("PATCH", kEditorPath + QStringLiteral("/c1"),
                            refusal(404, QJsonObject{{QStringLiteral("message"), QStringLiteral("Not found")}}));
    // The list answers in agreement with the 404, so reading the contacts again would not bring c1
    // back.
    m_fixture->server.route("GET", kEditorPath, StubResponse::data(QJsonArray{}));
    ContactEditorState editor;
    edit(editor);
    editor.setName(QStringLiteral("Mine"));
    editor.save();
    QTRY_VERIFY(editor.gone());
    QVERIFY(!editor.canSave());
    // The deletion is reported through gone(), so the general failure line must stay empty or the
    // same event would be told twice.
    QVERIFY(editor.failure().isEmpty());
}

// One refusal carries three things: a problem for the name, a problem for a number, and the
// contact that holds that number. The paths count the numbers that were sent, which is not the
// same as counting rows in the editor.
void TestContactEditorState::refusedValuesLandOnTheirRows()
{
    m_fixture->server.route(
        "POST", kEditorPath,
        refusal(422,
                QJsonObject{{QStringLiteral("code"), QStringLiteral("number_taken")},
                            {QStringLiteral("message"), QStringLiteral("Taken")},
                            {QStringLiteral("contact"),
                             QJsonObject{{QStringLiteral("id"), QStringLiteral("c7")},
                                         {QStringLiteral("name"), QStringLiteral("Bo")}}},
                            {QStringLiteral("fields"),
                             QJsonArray{QJsonObject{{QStringLiteral("path"), QStringLiteral("numbers.0.number")},
                                                    {QStringLiteral("message"), QStringLiteral("Bo has this number.")}},
                                        QJsonObject{{QStringLiteral("path"), QStringLiteral("name")},
                                                    {QStringLiteral("message"), QStringLiteral("Too long.")}}}}}));
    ContactEditorState editor;
    editor.setProperty("contacts", QVariant::fromValue(m_store.get()));
    editor.setName(QStringLiteral("Cy"));
    // A new editor already has one blank number row at index 0, so this adds row 1. Row 0 is left
    // blank on purpose to set the two countings apart.
    editor.addNumber();
    editor.setRowNumber(1, QStringLiteral("480 555 0123"));
    editor.save();
    // This waits because saving() is already true when save() returns. The checks after it read
    // the settled state of the refused save.
    QTRY_VERIFY(!editor.saving());
    QCOMPARE(editor.nameProblem(), QStringLiteral("Too long."));
    // The empty first row was not sent: the server's row 0 is the editor's row 1.
    QCOMPARE(editor.holderRow(), 1);
    QCOMPARE(editor.holderText(), QStringLiteral("Open Bo to move it here"));
    // "numbers.0.number" has to be mapped back through the skipped blank row: sent index 0 becomes
    // row 1, where the problem text is then read.
    QCOMPARE(editor.rows()->data(editor.rows()->index(1), EditorRowsModel::ProblemRole).toString(),
             QStringLiteral("Bo has this number."));
    // Removing the blank row moves the refused number from row 1 to row 0. The offer to open its
    // holder does not follow it but is withdrawn, shown by -1.
    editor.removeNumber(0);
    QCOMPARE(editor.holderRow(), -1);
}

// A dropped connection brings no field paths to place, so the failure becomes one general line.
// The draft stays savable, which lets the user press again.
void TestContactEditorState::aFailureWithoutProblemsIsOneLine()
{
    m_fixture->server.route("POST", kEditorPath, StubResponse::dropped());
    ContactEditorState editor;
    editor.setProperty("contacts", QVariant::fromValue(m_store.get()));
    editor.setName(QStringLiteral("Cy"));
    editor.save();
    QTRY_VERIFY(!editor.saving());
    QVERIFY(!editor.failure().isEmpty());
    QVERIFY(editor.canSave());
}

// E-mail rows start at none, unlike number rows, and are capped at five. The test fills the list,
// takes one out of the middle and checks that rows, draft and sent body agree.
void TestContactEditorState::addAndRemoveEmailsUpToFive()
{
    ContactEditorState editor;
    // The tester watches the model from before the first insertion, and being declared after the
    // editor it is destroyed before the model it watches.
    QAbstractItemModelTester tester(editor.emails(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    editor.setProperty("contacts", QVariant::fromValue(m_store.get()));
    editor.setName(QStringLiteral("Cy"));
    QCOMPARE(editor.emails()->rowCount(), 0);
    for (int i = 0; i < 5; ++i) {
        // Checked with 0 to 4 addresses present, so the fifth can still be added; after the loop
        // the answer turns to no.
        QVERIFY(editor.canAddEmail());
        editor.addEmail();
        editor.setEmail(i, QStringLiteral("cy%1@example.com").arg(i + 1));
    }
    QVERIFY(!editor.canAddEmail());
    // Called past the limit on purpose: the cap is kept by addEmail() itself and not just by
    // whoever consults canAddEmail(), so the draft stays at five.
    editor.addEmail();
    QCOMPARE(editor.draft().emails.size(), 5);
    // Removing the second keeps the others' rows (their fields keep the keyboard); the later
    // ones move up a position.
    const QString thirdRow = editor.emails()->data(editor.emails()->index(2), EditorEmailsModel::RowIdRole).toString();
    // Index 1 is cy2. Afterwards cy3 sits at index 1 with the row id it had at index 2, while its
    // position drops from 2 to 1: the id names the row, the position follows its place.
    editor.removeEmail(1);
    QVERIFY(editor.canAddEmail());
    QCOMPARE(editor.emails()->data(editor.emails()->index(1), EditorEmailsModel::RowIdRole).toString(), thirdRow);
    QCOMPARE(editor.emails()->data(editor.emails()->index(1), EditorEmailsModel::AddressRole).toString(),
             QStringLiteral("cy3@example.com"));
    QCOMPARE(editor.emails()->data(editor.emails()->index(1), EditorEmailsModel::PositionRole).toInt(), 1);
    QCOMPARE(editor.draft().emails,
             (QStringList{QStringLiteral("cy1@example.com"), QStringLiteral("cy3@example.com"),
                          QStringLiteral("cy4@example.com"), QStringLiteral("cy5@example.com")}));

    // What a save sends, as typed.
    m_fixture->server.route("POST", kEditorPath,
                            StubResponse::data(contactJson(QStringLiteral("c8"), QStringLiteral("Cy"), QJsonArray{})));
    editor.save();
    // Waits for the request to be recorded, which is enough to read its body; the answer is not
    // examined.
    QTRY_COMPARE(m_fixture->server.requestsTo("POST", kEditorPath).size(), 1);
    QCOMPARE(QJsonDocument::fromJson(m_fixture->server.requestsTo("POST", kEditorPath).first().body)
                 .object()
                 .value(QStringLiteral("emails"))
                 .toArray()
                 .size(),
             4);
}

// Number rows must change by insert and remove signals, because a model reset would make a view
// rebuild its rows and lose the field being typed in.
void TestContactEditorState::numberRowsAreInsertedAndRemovedInPlace()
{
    ContactEditorState editor;
    QAbstractItemModel *rows = editor.rows();
    QAbstractItemModelTester tester(rows, QAbstractItemModelTester::FailureReportingMode::QtTest);
    editor.setProperty("contacts", QVariant::fromValue(m_store.get()));
    editor.setName(QStringLiteral("Cy"));
    const auto read = [rows](int row, int role) { return rows->data(rows->index(row, 0), role); };
    // The id of the row a new editor starts with, taken before any change so that its
    // disappearance can be shown below.
    const QString first = read(0, EditorRowsModel::RowIdRole).toString();
    // The spies are attached after the first row exists, so just the two additions and the removal
    // are counted.
    QSignalSpy reset(rows, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(rows, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(rows, &QAbstractItemModel::rowsRemoved);
    editor.addNumber();
    editor.addNumber();
    // Row 1 stays blank and row 2 gets the number, which makes the two surviving rows easy to tell
    // apart after the removal.
    editor.setRowNumber(2, QStringLiteral("480 555 0123"));
    QCOMPARE(inserted.size(), 2);
    const QString last = read(2, EditorRowsModel::RowIdRole).toString();
    // Removing the first row removes that row alone; the others keep their ids and move up.
    editor.removeNumber(0);
    QCOMPARE(removed.size(), 1);
    // Argument 0 of rowsRemoved is the parent index and argument 1 the first removed row, so this
    // shows that row 0 itself went, and not the last row with the values shifted up.
    QCOMPARE(removed.constFirst().at(1).toInt(), 0);
    QCOMPARE(reset.size(), 0);
    QCOMPARE(rows->rowCount(), 2);
    QVERIFY(read(0, EditorRowsModel::RowIdRole).toString() != first);
    // The former row 2 is now row 1 with its id and typed text unchanged; its position is updated
    // to match.
    QCOMPARE(read(1, EditorRowsModel::RowIdRole).toString(), last);
    QCOMPARE(read(1, EditorRowsModel::PositionRole).toInt(), 1);
    QCOMPARE(read(1, EditorRowsModel::NumberRole).toString(), QStringLiteral("480 555 0123"));
}

// Here the path is "emails.1", a plain zero-based index with no field name after it, and the
// refusal carries no code. Placing the problem must therefore work from the path.
void TestContactEditorState::refusedAddressesLandOnTheirRows()
{
    m_fixture->server.route(
        "POST", kEditorPath,
        refusal(422,
                QJsonObject{{QStringLiteral("message"), QStringLiteral("Check the form")},
                            {QStringLiteral("fields"),
                             QJsonArray{QJsonObject{
                                 {QStringLiteral("path"), QStringLiteral("emails.1")},
                                 {QStringLiteral("message"), QStringLiteral("That isn’t an e-mail address.")}}}}}));
    ContactEditorState editor;
    QAbstractItemModelTester tester(editor.emails(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    editor.setProperty("contacts", QVariant::fromValue(m_store.get()));
    editor.setName(QStringLiteral("Cy"));
    for (const QString &address : {QStringLiteral("cy@example.com"), QStringLiteral("cy at home")}) {
        editor.addEmail();
        // addEmail() puts a blank entry in the draft at once, so size minus one is the row just
        // added: 0 for the first address, 1 for the second.
        editor.setEmail(int(editor.draft().emails.size()) - 1, address);
    }
    editor.save();
    QTRY_VERIFY(!editor.saving());
    const auto problemAt = [&editor](int row) {
        return editor.emails()->data(editor.emails()->index(row), EditorEmailsModel::ProblemRole).toString();
    };
    QCOMPARE(problemAt(0), QString());
    QCOMPARE(problemAt(1), QStringLiteral("That isn’t an e-mail address."));
    // The refusal also says "Check the form", but with a problem shown on its row the general line
    // stays empty.
    QVERIFY(editor.failure().isEmpty());
    // Typing keeps it; removing an address drops the e-mail problems, which named positions.
    editor.setEmail(1, QStringLiteral("cy@home.example"));
    QCOMPARE(problemAt(1), QStringLiteral("That isn’t an e-mail address."));
    // The address at row 1 moves to row 0. Its old problem named position 1, which would no longer
    // point at it, so the problem is dropped and not carried along.
    editor.removeEmail(0);
    QCOMPARE(problemAt(0), QString());
}

// The notice depends on two things: the trimmed name differs from the saved one, and the contact
// has more than one number.
void TestContactEditorState::theRenameNoticeCountsTheNumbers()
{
    const QJsonObject three = contactJson(QStringLiteral("c1"), QStringLiteral("Ann"),
                                          QJsonArray{numberJson(QStringLiteral("n1"), QStringLiteral("+14805550123")),
                                                     numberJson(QStringLiteral("n2"), QStringLiteral("+14805550124")),
                                                     numberJson(QStringLiteral("n3"), QStringLiteral("+14805550125"))},
                                          3);
    m_fixture->server.route("GET", kEditorPath, StubResponse::data(QJsonArray{three}));
    // The route alone changes nothing in the store; the refresh brings in the three-number Ann
    // before the editor is filled from her.
    await(m_store->refresh());
    ContactEditorState editor;
    edit(editor);
    QCOMPARE(editor.renameNotice(), QString());
    const QString notice = QStringLiteral("The new name shows for all 3 numbers, on past calls too.");
    // A change of case alone counts as a rename, while spaces around "Ann" trim away to the saved
    // name and a blank name is no new name at all.
    const QList<std::pair<QString, QString>> cases{{QStringLiteral("Ann Lee"), notice},
                                                   {QStringLiteral("ann"), notice},
                                                   {QStringLiteral(" Ann "), QString()},
                                                   {QStringLiteral("   "), QString()},
                                                   {QStringLiteral("Ann"), QString()}};
    // The names are set one after another on the same editor, so the third case also shows that a
    // notice already up is taken down again.
    for (const auto &[name, expected] : cases) {
        editor.setName(name);
        QCOMPARE(editor.renameNotice(), expected);
    }

    // One number: no notice.
    ContactEditorState single;
    // The list returns to Ann with one number, and the store is refreshed before the second editor
    // opens her. The same rename that gave a notice above now gives none.
    m_fixture->server.route("GET", kEditorPath, StubResponse::data(QJsonArray{editorAnn(3)}));
    await(m_store->refresh());
    edit(single);
    single.setName(QStringLiteral("Ann Lee"));
    QCOMPARE(single.renameNotice(), QString());
}

void TestContactEditorState::labelsAreChosenPerRow()
{
    QStringList titles;
    // "Fax" is not one of the seven standard choices, counting "No label", so it is appended as an
    // eighth. That keeps a row's own label selectable.
    for (const QVariant &choice : ContactEditorState::labelChoices(QStringLiteral("Fax")))
        titles << choice.toMap().value(QStringLiteral("title")).toString();
    QCOMPARE(titles,
             (QStringList{QStringLiteral("No label"), QStringLiteral("Mobile"), QStringLiteral("Work"),
                          QStringLiteral("Main"), QStringLiteral("Home"), QStringLiteral("Billing"),
                          QStringLiteral("Other"), QStringLiteral("Fax")}));
    // "Work" is already among the standard choices, so it is not listed twice and the count stays
    // at seven.
    QCOMPARE(ContactEditorState::labelChoices(QStringLiteral("Work")).size(), 7);

    ContactEditorState editor;
    edit(editor);
    editor.setRowLabel(0, QStringLiteral("Work"));
    QVERIFY(editor.canSave());
    QCOMPARE(editor.draft()
                 .body()
                 .value(QStringLiteral("numbers"))
                 .toArray()
                 .first()
                 .toObject()
                 .value(QStringLiteral("label")),
             JSONValue(QStringLiteral("Work")));
    // Choosing no label must put an explicit null in the body. A missing key would fail this
    // check, because QJsonObject then returns an undefined value, for which isNull() is false.
    editor.setRowLabel(0, QString());
    QVERIFY(editor.draft()
                .body()
                .value(QStringLiteral("numbers"))
                .toArray()
                .first()
                .toObject()
                .value(QStringLiteral("label"))
                .isNull());
}

void TestContactEditorState::aNewContactWhoseAnswerWasLostIsAddedOnce()
{
    // The server saves the contact, then the connection breaks before the answer: the second
    // press finds it instead of adding it again.
    auto held = std::make_shared<QJsonArray>(QJsonArray{editorAnn(3)});
    const QJsonObject cy = contactJson(QStringLiteral("c9"), QStringLiteral("Cy"),
                                       QJsonArray{numberJson(QStringLiteral("n9"), QStringLiteral("+14805550199"))});
    // Both handlers share one array, so what the POST appends shows up in later answers to the
    // GET. A second POST would append Cy again, which the last checks would notice.
    m_fixture->server.route("POST", kEditorPath, [held, cy](const RecordedRequest &) {
        held->append(cy);
        return StubResponse::dropped();
    });
    m_fixture->server.route("GET", kEditorPath, [held](const RecordedRequest &) { return StubResponse::data(*held); });
    ContactEditorState editor;
    editor.setProperty("contacts", QVariant::fromValue(m_store.get()));
    QSignalSpy saved(&editor, &ContactEditorState::saved);
    editor.setName(QStringLiteral("Cy"));
    // Typed in a different form from the +14805550199 that the server holds, as a user would, so
    // the two texts are not equal as they stand.
    editor.setRowNumber(0, QStringLiteral("(480) 555-0199"));
    editor.save();
    QTRY_VERIFY(!editor.saving());
    // After the first press the editor cannot know that Cy was added: it reports a failure and
    // emits no saved signal, though the server's array already has two contacts.
    QVERIFY(!editor.failure().isEmpty());
    QVERIFY(saved.isEmpty());
    editor.save();
    QTRY_COMPARE(saved.size(), 1);
    // The saved signal carries c9, the id the server gave during the lost request, so the second
    // press ends as a normal save of that contact.
    QCOMPARE(saved.first().first().toString(), QStringLiteral("c9"));
    QCOMPARE(m_fixture->server.requestsTo("POST", kEditorPath).size(), 1);
    // Ann and one Cy: with the single POST counted above, this shows that the retry created no
    // duplicate.
    QCOMPARE(held->size(), 2);
}

void TestContactEditorState::aSaveOutAtQuitIsOfferedAgain_data()
{
    // An empty contact id stands for a new contact, nextRun is the list the server gives after the
    // restart, and offered says whether the kept change should come back as a savable draft.
    QTest::addColumn<QString>("contactId");
    QTest::addColumn<QJsonArray>("nextRun");
    QTest::addColumn<bool>("offered");
    // The change of Ann never arrived: her editor offers it, to go at the revision it was made on.
    QTest::newRow("an edit") << u"c1"_qs << QJsonArray{editorAnn(3)} << true;
    // The server took it before the quit: nothing to offer.
    QTest::newRow("an edit taken") << u"c1"_qs << QJsonArray{editorAnn(4, u"Ann B"_qs)} << false;
    // The new contact never arrived: the next new contact's editor offers it.
    QTest::newRow("a new contact") << QString() << QJsonArray{editorAnn(3)} << true;
}

// Plays two runs in one process. The first sends a change, writes it to a file while the answer is
// outstanding and drops its store; the second builds a new store over the same file and compares
// the kept change with what the server now lists.
void TestContactEditorState::aSaveOutAtQuitIsOfferedAgain()
{
    QFETCH(QString, contactId);
    QFETCH(QJsonArray, nextRun);
    QFETCH(bool, offered);
    const QString path = contactId.isEmpty() ? kEditorPath : kEditorPath + u'/' + contactId;
    const QByteArray method = contactId.isEmpty() ? "POST" : "PATCH";
    // A fresh UUID in the name gives each data row a file of its own, so a record left by one row
    // cannot appear in another.
    const PrivateDataFile file(u"unsent"_qs, u"editor-"_qs + QUuid::createUuid().toString(QUuid::Id128) + u".json"_qs);
    // Held through a shared pointer so that the records outlive the first store and can be handed
    // to the second.
    const auto kept = std::make_shared<KeptRecords<KeptContactEdit>>(file, u"contact edits"_qs);
    m_store->setKeptEdits(kept);
    // Its answer comes after the quit.
    m_fixture->server.route(method, path, StubResponse::data(editorAnn(4, u"Ann B"_qs)).withDelay(1000));
    {
        ContactEditorState editor;
        editor.setProperty("contacts", QVariant::fromValue(m_store.get()));
        editor.setContactId(contactId);
        editor.setName(u"Ann B"_qs);
        editor.save();
        // The change must be under way before it can be kept as unsent; keepUnsent() then reports
        // that one record was kept.
        QTRY_VERIFY(m_store->changing());
        QCOMPARE(m_store->keepUnsent(), 1);
        // Dropping the store while the editor still exists is the quit itself: the 1000 ms delay
        // means the answer has not been taken in.
        m_store.reset();
    }
    // The first run's request has to be over before the routes are replaced and the requests
    // counted, or the two runs would mix.
    QVERIFY(requestsSettled());

    // The next run: a store of its own, the same file.
    m_fixture->server.route("GET", kEditorPath, StubResponse::data(nextRun));
    m_fixture->server.route(method, path, StubResponse::data(editorAnn(4, u"Ann B"_qs)));
    m_store = std::make_unique<ContactsStore>(m_fixture->session.get());
    m_store->setKeptEdits(kept);
    await(m_store->refresh());
    // The server still remembers the first run's request, so the count is noted here and that many
    // are skipped when the second run's requests are examined.
    const qsizetype sentBefore = m_fixture->server.requestsTo(method, path).size();
    ContactEditorState editor;
    editor.setProperty("contacts", QVariant::fromValue(m_store.get()));
    editor.setContactId(contactId);
    // Offered, or as the server now has her.
    QCOMPARE(editor.name(), u"Ann B"_qs);
    // The name reads "Ann B" in both outcomes, so this is what tells them apart: a kept change
    // differs from its baseline, while a change the server already took is the baseline.
    QCOMPARE(editor.canSave(), offered);
    // The file lasts as long as there is something to offer. In the "taken" row it is already gone
    // here, with no save needed to clear it.
    QCOMPARE(QFile::exists(file.path()), offered);
    if (!offered)
        return;
    QSignalSpy saved(&editor, &ContactEditorState::saved);
    editor.save();
    QTRY_COMPARE(saved.size(), 1);
    const QList<RecordedRequest> sent = m_fixture->server.requestsTo(method, path).mid(sentBefore);
    QCOMPARE(sent.size(), 1);
    // A kept edit goes out with revision 3, the one it was made on, so the server can still detect
    // a later change. A new contact has no earlier revision to check.
    if (!contactId.isEmpty())
        QCOMPARE(QJsonDocument::fromJson(sent.first().body).object().value(u"revision").toInt(), 3);
    // Once the server has accepted the change its record is removed, so a further run would not
    // offer it again.
    QVERIFY(!QFile::exists(file.path()));
}

// The Q_OBJECT class is defined in a source file and not a header, so its moc output is included
// here, after the full definition.
OSTRANE_TEST_MAIN(TestContactEditorState)
#include "tst_ContactEditorState.moc"
