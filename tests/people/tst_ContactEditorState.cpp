#include "contacts/ContactJson.h"
#include "contacts/store/ContactsStore.h"
#include "people/editor/ContactEditorState.h"
#include "support/TestRegistry.h"
#include "support/session/SessionFixture.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace ostrane;
using namespace ostrane::test;

namespace {

const QString kEditorPath = QStringLiteral("tenants/t1/contacts");

QJsonObject editorAnn(qint64 revision, const QString &name = QStringLiteral("Ann"))
{
    return contactJson(QStringLiteral("c1"), name,
                       QJsonArray{numberJson(QStringLiteral("n1"), QStringLiteral("+14805550123"))}, revision);
}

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

private:
    void edit(ContactEditorState &editor);
    std::unique_ptr<SessionFixture> m_fixture;
    std::unique_ptr<ContactsStore> m_store;
};

void TestContactEditorState::init()
{
    m_fixture = std::make_unique<SessionFixture>(true);
    m_fixture->signIn(QStringLiteral("tok"));
    m_fixture->server.route("GET", QStringLiteral("extension-directory"), StubResponse::data(QJsonArray{}));
    m_fixture->server.route("GET", kEditorPath, StubResponse::data(QJsonArray{editorAnn(3)}));
    m_store = std::make_unique<ContactsStore>(m_fixture->session.get());
    await(m_store->refresh());
}

void TestContactEditorState::cleanup()
{
    m_store.reset();
    m_fixture.reset();
}

void TestContactEditorState::edit(ContactEditorState &editor)
{
    // Checks the rows model through every change the test makes; parented to the editor.
    new QAbstractItemModelTester(editor.rows(), QAbstractItemModelTester::FailureReportingMode::QtTest, &editor);
    editor.setProperty("contacts", QVariant::fromValue(m_store.get()));
    editor.setContactId(QStringLiteral("c1"));
}

void TestContactEditorState::anUntouchedDraftCannotBeSaved()
{
    ContactEditorState editor;
    edit(editor);
    QCOMPARE(editor.name(), QStringLiteral("Ann"));
    QVERIFY(!editor.canSave());
    editor.setName(QStringLiteral("Ann B"));
    QVERIFY(editor.canSave());
    editor.setName(QStringLiteral("Ann"));
    QVERIFY(!editor.canSave());
    editor.setName(QStringLiteral("   "));
    QVERIFY(!editor.canSave());

    ContactEditorState fresh;
    fresh.setProperty("contacts", QVariant::fromValue(m_store.get()));
    QVERIFY(fresh.isNew());
    QCOMPARE(fresh.saveTitle(), QStringLiteral("Add Contact"));
    QVERIFY(!fresh.canSave());
    fresh.setName(QStringLiteral("Bo"));
    QVERIFY(fresh.canSave());
}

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
    QTRY_COMPARE(saved.size(), 1);
    QCOMPARE(m_fixture->server.requestsTo("PATCH", kEditorPath + QStringLiteral("/c1")).size(), 1);
}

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
    QCOMPARE(editor.conflictLines(), (QStringList{QStringLiteral("Theirs"), QStringLiteral("(480) 555-0123")}));
    QVERIFY(!editor.canSave());
    QCOMPARE(editor.name(), QStringLiteral("Mine"));
    editor.discardMyChanges();
    QVERIFY(!editor.conflict());
    QCOMPARE(editor.name(), QStringLiteral("Theirs"));
    QVERIFY(!editor.canSave());
}

void TestContactEditorState::aDeletedContactIsADeadEnd()
{
    m_fixture->server.route("PATCH", kEditorPath + QStringLiteral("/c1"),
                            refusal(404, QJsonObject{{QStringLiteral("message"), QStringLiteral("Not found")}}));
    m_fixture->server.route("GET", kEditorPath, StubResponse::data(QJsonArray{}));
    ContactEditorState editor;
    edit(editor);
    editor.setName(QStringLiteral("Mine"));
    editor.save();
    QTRY_VERIFY(editor.gone());
    QVERIFY(!editor.canSave());
    QVERIFY(editor.failure().isEmpty());
}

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
    editor.addNumber();
    editor.setRowNumber(1, QStringLiteral("480 555 0123"));
    editor.save();
    QTRY_VERIFY(!editor.saving());
    QCOMPARE(editor.nameProblem(), QStringLiteral("Too long."));
    // The empty first row was not sent: the server's row 0 is the editor's row 1.
    QCOMPARE(editor.holderRow(), 1);
    QCOMPARE(editor.holderText(), QStringLiteral("Open Bo to move it here"));
    QCOMPARE(editor.rows()->data(editor.rows()->index(1), EditorRowsModel::ProblemRole).toString(),
             QStringLiteral("Bo has this number."));
    editor.removeNumber(0);
    QCOMPARE(editor.holderRow(), -1);
}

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

OSTRANE_TEST_MAIN(TestContactEditorState)
#include "tst_ContactEditorState.moc"
