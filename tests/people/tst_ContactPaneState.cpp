/*
 * Checks the state behind one contact's pane without a window: the link made from a mail address,
 * the question asked before a removal, and the change from one store to another. The store tests
 * sign a session in, route the stub server's answers and then refresh. Signals and toasts show
 * what reached the pane, and recorded requests show what was sent.
 */
#include "contacts/ContactJson.h"
#include "contacts/store/ContactsStore.h"
#include "people/pane/ContactPaneState.h"
#include "support/TestRegistry.h"
#include "support/calling/ManualScheduler.h"
#include "support/session/SessionFixture.h"
#include "ui/toasts/MacToasts.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace ostrane;
using namespace ostrane::test;

/// The pane of one contact: its mail links, and removals that would delete the contact ask
/// first, then go through the undo window with a toast.
class TestContactPaneState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void mailLinks_data();
    void mailLinks();
    void removingTheOnlyNumberAsksFirst();
    void aPaneMovedToAnotherStoreHearsOnlyThatOne();
};

void TestContactPaneState::mailLinks_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("link");
    QTest::newRow("plain") << QStringLiteral("ann@example.com") << QStringLiteral("mailto:ann@example.com");
    // The blanks around the address are dropped and the plus is written as %2B, while the @ stays
    // as it is.
    QTest::newRow("plus and blanks around")
        << QStringLiteral(" ann+work@example.com ") << QStringLiteral("mailto:ann%2Bwork@example.com");
    // From here on the address must give no link: an empty expected string stands for an empty
    // QUrl, which also turns into an empty string.
    QTest::newRow("headers smuggled in") << QStringLiteral("ann@example.com?bcc=eve@example.com") << QString();
    QTest::newRow("two recipients") << QStringLiteral("ann@example.com,eve@example.com") << QString();
    QTest::newRow("a blank inside") << QStringLiteral("ann lee@example.com") << QString();
    QTest::newRow("no address") << QStringLiteral("call me") << QString();
}

void TestContactPaneState::mailLinks()
{
    QFETCH(QString, address);
    QFETCH(QString, link);
    QCOMPARE(ContactPaneState::mailLink(address).toString(QUrl::FullyEncoded), link);
}

void TestContactPaneState::removingTheOnlyNumberAsksFirst()
{
    SessionFixture fixture(true);
    fixture.signIn(QStringLiteral("tok"));
    fixture.server.route("GET", QStringLiteral("extension-directory"), StubResponse::data(QJsonArray{}));
    // Ann holds the single number n1, so taking it away would leave her with none; that is what
    // turns a removal into the question.
    fixture.server.route("GET", QStringLiteral("tenants/t1/contacts"),
                         StubResponse::data(QJsonArray{contactJson(
                             QStringLiteral("c1"), QStringLiteral("Ann"),
                             QJsonArray{numberJson(QStringLiteral("n1"), QStringLiteral("+14805550123"))})}));
    auto clock = std::make_shared<ManualScheduler>();
    ContactsStore store(fixture.session.get(), clock);
    await(store.refresh());
    MacToasts toasts;
    ContactPaneState pane;
    // Checks the model's signals and indexes through the fill, the deletion and the undo below; a
    // broken rule fails the test.
    QAbstractItemModelTester numbersTester(pane.numbers(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    pane.setContacts(&store);
    pane.setProperty("toasts", QVariant::fromValue(&toasts));
    pane.setProperty("session", QVariant::fromValue(fixture.session.get()));
    pane.setContactId(QStringLiteral("c1"));
    QVERIFY(pane.exists());
    pane.removeNumber(QStringLiteral("n1"));
    QCOMPARE(pane.askTitle(), QStringLiteral("Remove Ann’s only number?"));
    QCOMPARE(pane.askButton(), QStringLiteral("Delete Contact"));
    // Asking must not start the removal: the store has something waiting only after confirm().
    QVERIFY(!store.waiting());
    pane.confirm();
    QVERIFY(store.waiting());
    QVERIFY(!pane.exists());
    QCOMPARE(toasts.message(), QStringLiteral("Ann deleted."));
    QVERIFY(toasts.hasUndo());
    toasts.undoCurrent();
    QTRY_VERIFY(pane.exists());
    // The clock is never advanced, so the undo comes inside the window and the number's own DELETE
    // must not have gone out.
    QVERIFY(fixture.server.requestsTo("DELETE", QStringLiteral("tenants/t1/contacts/c1/numbers/n1")).isEmpty());
}

void TestContactPaneState::aPaneMovedToAnotherStoreHearsOnlyThatOne()
{
    SessionFixture fixture(true);
    fixture.signIn(QStringLiteral("tok"));
    fixture.server.route("GET", QStringLiteral("extension-directory"), StubResponse::data(QJsonArray{}));
    fixture.server.route("GET", QStringLiteral("tenants/t1/contacts"), StubResponse::json(500, QJsonObject{}));
    auto clock = std::make_shared<ManualScheduler>();
    ContactsStore before(fixture.session.get(), clock);
    ContactsStore after(fixture.session.get(), clock);
    ContactPaneState pane;
    pane.setContacts(&before);
    pane.setContacts(&after);
    // Attached after both setContacts() calls, so the signals of the switch itself are not
    // counted.
    QSignalSpy changed(&pane, &ContactPaneState::changed);
    // The store the pane left fails its refresh: nothing of it reaches the pane.
    QSignalSpy refused(&before, &ContactsStore::refreshErrorChanged);
    await(before.refresh());
    QVERIFY(!before.refreshErrorText().isEmpty());
    // Proves that the old store did signal; without it, the zero below would say nothing.
    QVERIFY(refused.count() > 0);
    QCOMPARE(changed.count(), 0);
    // The same failed refresh in the current store has to arrive.
    await(after.refresh());
    QVERIFY(changed.count() > 0);
}

OSTRANE_TEST_MAIN(TestContactPaneState)
#include "tst_ContactPaneState.moc"
