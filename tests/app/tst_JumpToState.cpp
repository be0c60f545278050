/*
 * Drives a JumpToState without a window: each test sets the text, then reads back the rows, the
 * highlight or what reached the shell. Each test builds its own panel, so nothing carries over
 * from one to the next. The opening and messaging tests run once per row of their data functions.
 * Only the messaging test needs a signed-in session and a source of threads; the others rely on
 * sections and typed numbers, which match without either.
 */
#include "WindowSources.h"
#include "app/jump/JumpToState.h"
#include "support/TestRegistry.h"
#include "support/session/SessionFixture.h"

#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

using namespace ostrane;
using namespace ostrane::test;

/// The quick-jump panel's state: the highlight's bounds, rows changed in place as the text
/// changes, opening rows through the shell, and threads searched only for a company with texting.
class TestJumpToState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void arrowsStayWithinTheRows();
    void aNewTextKeepsTheRowsThatStillMatch();
    void openingARowActsAndCloses_data();
    void openingARowActsAndCloses();
    void threadsNeedTheMessagingService_data();
    void threadsNeedTheMessagingService();
};

void TestJumpToState::arrowsStayWithinTheRows()
{
    JumpToState jump;
    QAbstractItemModelTester tester(&jump, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(jump.emptyText(), u"Type a name, a number, a thread or a section."_qs);
    jump.moveDown(); // no rows: nothing moves
    QCOMPARE(jump.selected(), 0);

    jump.setText(u"c"_qs); // Calls, Contacts
    QCOMPARE(jump.count(), 2);
    QCOMPARE(jump.emptyText(), QString());
    // The highlight is already on row 0, so moving up leaves it there instead of wrapping to the
    // last row.
    jump.moveUp();
    QCOMPARE(jump.selected(), 0);
    // With two rows, the first press goes from 0 to 1 and the second stays at 1, the last valid
    // index.
    jump.moveDown();
    jump.moveDown();
    QCOMPARE(jump.selected(), 1);
    QCOMPARE(jump.index(1).data(JumpToState::TitleRole).toString(), u"Contacts"_qs);
    QCOMPARE(jump.index(1).data(JumpToState::DetailRole).toString(), u"Ctrl+3"_qs);

    jump.setText(u"co"_qs); // every change of the text highlights the first row again
    QCOMPARE(jump.selected(), 0);
    // Spaces alone match no row but still count as typed text, so the message differs from that of
    // the untouched panel above.
    jump.setText(u"  "_qs);
    QCOMPARE(jump.count(), 0);
    QCOMPARE(jump.emptyText(), u"Nothing matches. Type a number to call it."_qs);
}

void TestJumpToState::aNewTextKeepsTheRowsThatStillMatch()
{
    JumpToState jump;
    QAbstractItemModelTester tester(&jump, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // A reset would also give the right rows, but it would drop persistent indexes; this spy
    // proves the changes came as inserts and removals.
    QSignalSpy resets(&jump, &QAbstractItemModel::modelAboutToBeReset);
    QSignalSpy inserted(&jump, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&jump, &QAbstractItemModel::rowsRemoved);
    jump.setText(u"c"_qs); // Calls, Contacts
    QCOMPARE(jump.count(), 2);
    // A persistent index follows its row as others come and go, so it shows whether Contacts was
    // kept or removed and added again.
    const QPersistentModelIndex contacts = jump.index(1);

    jump.setText(u"co"_qs); // Calls goes; the Contacts row is the one on show
    QCOMPARE(jump.count(), 1);
    QCOMPARE(removed.size(), 1);
    QCOMPARE(contacts.row(), 0);
    jump.setText(u"c"_qs); // Calls comes back above it
    // The first "c" inserted both rows under one signal and the return of Calls adds the second,
    // so Contacts was not inserted again.
    QCOMPARE(inserted.size(), 2);
    QCOMPARE(contacts.row(), 1);
    QCOMPARE(contacts.data(JumpToState::TitleRole).toString(), u"Contacts"_qs);
    jump.setText(u"zz"_qs);
    QCOMPARE(jump.count(), 0);
    QVERIFY(!contacts.isValid());
    QVERIFY(resets.isEmpty());
}

void TestJumpToState::openingARowActsAndCloses_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("dialed");
    QTest::addColumn<bool>("closed");
    QTest::newRow("section") << u"vo"_qs << 0 << u"Voicemail"_qs << QString() << true;
    // The spaces are dropped before dialling, and the shell moves to Phone.
    QTest::newRow("number") << u"480 555 0123"_qs << 0 << u"Phone"_qs << u"4805550123"_qs << true;
    // A row past the end changes nothing: the section stays Team, nothing is dialled and the panel
    // stays open.
    QTest::newRow("out of range") << u"vo"_qs << 3 << u"Team"_qs << QString() << false;
    QTest::newRow("no rows") << u"zz"_qs << 0 << u"Team"_qs << QString() << false;
}

void TestJumpToState::openingARowActsAndCloses()
{
    QFETCH(QString, text);
    QFETCH(int, row);
    QFETCH(QString, section);
    QFETCH(QString, dialed);
    QFETCH(bool, closed);
    MacShell shell;
    // Starts on a section that no data row opens, so an unchanged section can be told from an
    // opened one.
    shell.setSection(MacShell::Section::team);
    shell.setJumping(true);
    JumpToState jump;
    jump.setShell(&shell);
    jump.setText(text);
    jump.open(row);
    QCOMPARE(shell.sectionTitle(), section);
    QCOMPARE(shell.dialRequest() ? shell.dialRequest()->number : QString(), dialed);
    QCOMPARE(shell.jumping(), !closed);
}

void TestJumpToState::threadsNeedTheMessagingService_data()
{
    QTest::addColumn<QStringList>("services");
    QTest::addColumn<int>("threads");
    QTest::newRow("messaging") << QStringList{u"hosted_pbx"_qs, u"messaging"_qs} << 1;
    QTest::newRow("no messaging") << QStringList{u"hosted_pbx"_qs} << 0;
}

void TestJumpToState::threadsNeedTheMessagingService()
{
    QFETCH(QStringList, services);
    QFETCH(int, threads);
    SessionFixture fixture;
    QJsonObject who = SessionFixture::user();
    // QJsonObject hands out copies, so the changed tenant has to be put back into the user before
    // the login route is built.
    QJsonObject tenant = who.value(u"tenant"_qs).toObject();
    tenant.insert(u"active_services"_qs, QJsonArray::fromStringList(services));
    who.insert(u"tenant"_qs, tenant);
    fixture.server.route("POST", u"auth/login"_qs,
                         SessionFixture::login(u"tok"_qs, QString::fromLatin1(SessionFixture::kLater), who));
    await(fixture.session->signIn(fixture.server.baseUrl().toString(), u"ana"_qs, u"pw"_qs));

    HeldJumpSources sources;
    sources.held = {JumpThread{u"t1"_qs, {u"+14805550111"_qs}, {u"Dana"_qs}, u"Dana"_qs, u"Hi"_qs}};
    JumpToState jump;
    jump.setSession(fixture.session.get());
    jump.setSources(&sources);
    jump.setText(u"dana"_qs);
    // The source holds the same matching thread in both cases, so a count of 0 comes from the
    // missing service. The count is read before start(), from what the source already holds.
    QCOMPARE(jump.count(), threads);
    jump.start();
    // Starting asks the source to load once, whether or not the company has messaging.
    QCOMPARE(sources.loads, 1);
    QCOMPARE(sources.loadedLine, std::nullopt); // no coordinator, no line
}

OSTRANE_TEST_MAIN(TestJumpToState)
#include "tst_JumpToState.moc"
