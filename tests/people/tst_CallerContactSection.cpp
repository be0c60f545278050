#include "contacts/ContactJson.h"
#include "contacts/store/ContactsStore.h"
#include "shell/state/MacShell.h"
#include "support/RequestsSettled.h"
#include "support/TestRegistry.h"
#include "support/calling/ManualScheduler.h"
#include "support/session/SessionFixture.h"
#include "support/ui/FocusWalk.h"
#include "support/ui/ViewWindow.h"
#include "ui/toasts/MacToasts.h"

#include <QJsonDocument>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using namespace ostrane;
using namespace ostrane::test;

namespace {

const QString kSectionContacts = QStringLiteral("tenants/t1/contacts");

} // namespace

/// The caller's contact section in an offscreen window against the stand-in API, used as a
/// person would: name a number from its caller ID, rename the contact it made with the
/// keyboard, and close the rename sheet with Escape. Screenshots go to /tmp/shots.
class TestCallerContactSection : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void namesAndRenamesACaller();

private:
    /// A round of Tab through the sheet of that name (the window has its smallest size).
    void walkSheet(const QString &sheet, const QStringList &stops)
    {
        checkRound(m_view->window(), m_view->shown(sheet), stops);
    }
    /// A closed sheet lets go of what it showed: the window grows and shrinks back, which lays
    /// everything out again.
    void resizeOnceClosed()
    {
        QQuickWindow *window = m_view->window();
        const QSize smallest = window->size();
        window->resize(1180, 760);
        QTRY_COMPARE(window->contentItem()->height(), 760.0);
        window->resize(smallest);
        QTRY_COMPARE(window->contentItem()->height(), qreal(smallest.height()));
    }
    void shoot(const QString &name, bool dark)
    {
        m_view->shoot(QStringLiteral("/tmp/shots/naming-") + name + QStringLiteral(".png"), dark);
    }

    ViewWindow *m_view = nullptr;
};

void TestCallerContactSection::namesAndRenamesACaller()
{
    SessionFixture fixture(true);
    fixture.signIn(QStringLiteral("tok"));
    StubApiServer &server = fixture.server;
    server.route("GET", QStringLiteral("extension-directory"), StubResponse::data(QJsonArray{}));
    server.route("GET", kSectionContacts,
                 StubResponse::data(QJsonArray{
                     contactJson(QStringLiteral("c1"), QStringLiteral("Ann Lee"),
                                 QJsonArray{numberJson(QStringLiteral("n1"), QStringLiteral("+16025550100"))})}));
    ContactsStore store(fixture.session.get(), std::make_shared<ManualScheduler>());
    MacShell shell;
    MacToasts toasts;
    ViewWindow view;
    m_view = &view;
    // The main window's smallest size.
    QVariantMap properties = screenObjects(fixture.session.get(), &shell, &toasts, QSize(820, 560));
    properties.insert(QStringLiteral("contacts"), QVariant::fromValue(&store));
    view.showInWindow(QStringLiteral("Ostrane.People"),
                      QStringLiteral("CallerContactSection { x: 24; y: 24; width: 420; session: win.session;"
                                     " shell: win.shell; toasts: win.toasts; contacts: win.contacts;"
                                     " number: \"+14805550123\"; callerID: \"  ACME PLUMBING \" }"),
                      properties);
    const auto shown = [&view](const QString &objectName) { return view.shown(objectName); };
    const auto click = [&view](const QString &objectName) { view.click(objectName); };

    // The section loads the store itself, then offers to name the number.
    QTRY_VERIFY(shown(QStringLiteral("nameThisNumber")));
    QCOMPARE(server.requestsTo("GET", kSectionContacts).size(), 1);
    click(QStringLiteral("nameThisNumber"));
    QTRY_VERIFY(shown(QStringLiteral("nameNumberSheet")));
    QCOMPARE(shown(QStringLiteral("namingName"))->property("text").toString(), QStringLiteral("Acme Plumbing"));
    shoot(QStringLiteral("name-number"), false);
    shoot(QStringLiteral("name-number-dark"), true);
    walkSheet(QStringLiteral("nameNumberSheet"), {QStringLiteral("namingName"), QStringLiteral("saveNaming")});
    server.route("POST", kSectionContacts,
                 StubResponse::data(
                     contactJson(QStringLiteral("c9"), QStringLiteral("Acme Plumbing"),
                                 QJsonArray{numberJson(QStringLiteral("n9"), QStringLiteral("+14805550123"))}, 1)));
    // The list as the server holds it after each change, which the store reads again.
    const auto listWith = [&server](const QString &name, qint64 revision) {
        server.route(
            "GET", kSectionContacts,
            StubResponse::data(QJsonArray{
                contactJson(QStringLiteral("c1"), QStringLiteral("Ann Lee"),
                            QJsonArray{numberJson(QStringLiteral("n1"), QStringLiteral("+16025550100"))}),
                contactJson(QStringLiteral("c9"), name,
                            QJsonArray{numberJson(QStringLiteral("n9"), QStringLiteral("+14805550123"))}, revision)}));
    };
    listWith(QStringLiteral("Acme Plumbing"), 1);
    click(QStringLiteral("saveNaming"));
    QTRY_COMPARE(server.requestsTo("POST", kSectionContacts).size(), 1);
    const QJsonObject sent =
        QJsonDocument::fromJson(server.requestsTo("POST", kSectionContacts).constFirst().body).object();
    QCOMPARE(sent.value(QStringLiteral("name")).toString(), QStringLiteral("Acme Plumbing"));
    QTRY_VERIFY(!shown(QStringLiteral("nameNumberSheet")));
    QCOMPARE(toasts.message(), QStringLiteral("Acme Plumbing saved for everyone."));
    resizeOnceClosed();
    // The store now names the number: the section shows the saved contact.
    QTRY_VERIFY(shown(QStringLiteral("savedContact")));
    QCOMPARE(shown(QStringLiteral("savedContactName"))->property("text").toString(), QStringLiteral("Acme Plumbing"));

    // Rename with the keyboard: the field has the focus, Return saves. The card's rows are laid
    // out once it shows.
    QTRY_VERIFY(shown(QStringLiteral("renameContact")) && shown(QStringLiteral("renameContact"))->height() > 0);
    QTest::qWait(50);
    click(QStringLiteral("renameContact"));
    QTRY_VERIFY(shown(QStringLiteral("renameSheet")));
    QQuickItem *field = shown(QStringLiteral("renameField"));
    QTRY_VERIFY(field->hasActiveFocus());
    QTest::keyClick(view.window(), Qt::Key_A, Qt::ControlModifier);
    for (const char c : QByteArrayLiteral("Acme Inc."))
        QTest::keyClick(view.window(), c);
    QTRY_VERIFY(shown(QStringLiteral("saveRename"))->isEnabled());
    shoot(QStringLiteral("rename"), false);
    shoot(QStringLiteral("rename-dark"), true);
    shoot(QStringLiteral("rename"), false);
    walkSheet(QStringLiteral("renameSheet"), {QStringLiteral("renameField"), QStringLiteral("saveRename")});
    shown(QStringLiteral("renameField"))->forceActiveFocus();
    const QString path = kSectionContacts + QStringLiteral("/c9");
    server.route("PATCH", path,
                 StubResponse::data(
                     contactJson(QStringLiteral("c9"), QStringLiteral("Acme Inc."),
                                 QJsonArray{numberJson(QStringLiteral("n9"), QStringLiteral("+14805550123"))}, 2)));
    listWith(QStringLiteral("Acme Inc."), 2);
    QTest::keyClick(view.window(), Qt::Key_Return);
    QTRY_COMPARE(server.requestsTo("PATCH", path).size(), 1);
    QTRY_VERIFY(!shown(QStringLiteral("renameSheet")));
    QCOMPARE(toasts.message(), QStringLiteral("Renamed to Acme Inc."));
    resizeOnceClosed();
    QTRY_COMPARE(shown(QStringLiteral("savedContactName"))->property("text").toString(), QStringLiteral("Acme Inc."));
    shoot(QStringLiteral("saved"), false);

    // Escape closes the sheet without a word to the server.
    click(QStringLiteral("renameContact"));
    QTRY_VERIFY(shown(QStringLiteral("renameSheet")));
    QTest::keyClick(view.window(), Qt::Key_Escape);
    QTRY_VERIFY(!shown(QStringLiteral("renameSheet")));
    QCOMPARE(server.requestsTo("PATCH", path).size(), 1);
    resizeOnceClosed();

    // The question before the saved name comes off: Escape keeps the name.
    click(QStringLiteral("removeSavedName"));
    QTRY_VERIFY(shown(QStringLiteral("confirmRemoveName")));
    QTest::keyClick(view.window(), Qt::Key_Escape);
    QTRY_VERIFY(!shown(QStringLiteral("confirmRemoveName")));
    resizeOnceClosed();
    QVERIFY(requestsSettled());
    QCOMPARE(server.requestsTo("DELETE", path).size(), 0);
    QVERIFY(shown(QStringLiteral("savedContact")));

    view.close();
    const QString warning = view.takeWarning();
    QVERIFY2(warning.isEmpty(), qPrintable(warning));
}

OSTRANE_TEST_MAIN(TestCallerContactSection)
#include "tst_CallerContactSection.moc"
