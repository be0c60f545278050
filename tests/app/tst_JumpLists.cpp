#include "app/jump/JumpLists.h"
#include "app/jump/JumpToState.h"
#include "calls/CallJsonRecords.h"
#include "contacts/store/ContactsStore.h"
#include "dialer/DialerJsonRecords.h"
#include "messaging/MessagingStand.h"
#include "support/TestRegistry.h"

#include <QAbstractItemModelTester>
#include <QTest>

using namespace ostrane;
using namespace ostrane::test;

namespace {

const QString kJumpContactsPath = QStringLiteral("tenants/t1/contacts");

/// A shared contact with one number, as the server sends it.
const QJsonObject kAnnaJson{
    {u"id"_qs, u"c1"_qs},
    {u"name"_qs, u"Anna Berg"_qs},
    {u"emails"_qs, QJsonArray{}},
    {u"numbers"_qs,
     QJsonArray{QJsonObject{{u"id"_qs, u"n1"_qs}, {u"number"_qs, u"+14805550177"_qs}, {u"kind"_qs, u"external"_qs}}}},
    {u"revision"_qs, 1},
    {u"updated_at"_qs, u"2030-01-01T12:00:00Z"_qs}};

/// The rows of the panel as "kind title", in order.
QStringList jumpRows(const JumpToState &jump)
{
    QStringList rows;
    for (const JumpResult &row : jump.rows())
        rows << row.kind + u' ' + row.title;
    return rows;
}

} // namespace

/// The quick jump's lists against the stand-in API: the dialer's matches of a fresh lists store
/// per opening with the shared contacts beside them, and the text threads of the messaging store.
class TestJumpLists : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void findsPeopleContactsAndThreads();
    void everyOpeningLoadsFreshLists();

private:
    std::unique_ptr<MessagingStand> m_stand;
    std::unique_ptr<ContactsStore> m_contacts;
    std::unique_ptr<JumpLists> m_lists;
};

void TestJumpLists::init()
{
    m_stand = std::make_unique<MessagingStand>();
    StubApiServer &server = m_stand->fixture.server;
    // A company that texts: its threads are searched.
    QJsonObject who = SessionFixture::user();
    QJsonObject tenant = who.value(u"tenant"_qs).toObject();
    tenant.insert(u"active_services"_qs, QJsonArray{u"hosted_pbx"_qs, u"messaging"_qs});
    who.insert(u"tenant"_qs, tenant);
    server.route("POST", u"auth/login"_qs,
                 SessionFixture::login(u"tok"_qs, QString::fromLatin1(SessionFixture::kLater), who));
    await(m_stand->fixture.session->signIn(server.baseUrl().toString(), u"ann"_qs, u"pw"_qs));
    server.route("GET", u"extension-directory"_qs,
                 StubResponse::data(
                     QJsonArray{directoryJson(u"204"_qs, u"Ann Lee"_qs), directoryJson(u"205"_qs, u"Bo Ray"_qs)}));
    server.route("GET", u"tenants/t1/ring-groups"_qs,
                 StubResponse::data(QJsonArray{ringGroupJson(u"600"_qs, u"Annex desk"_qs)}));
    server.route("GET", u"call-history/handled-callers"_qs, StubResponse::data(QJsonArray{}));
    server.route("GET", u"call-history"_qs, pageJson(QJsonArray{}, 1, 0, 1));
    server.route("GET", kJumpContactsPath, StubResponse::data(QJsonArray{kAnnaJson}));
    // The second thread's number holds 266, the keypad digits of "ann".
    m_stand->listPage = ostrane::test::pageJson(
        {summaryJson(u"T1"_qs), summaryJson(u"T2"_qs, u"2030-01-01T10:00:00Z"_qs, false, u"+14805552662"_qs)});
    m_contacts = std::make_unique<ContactsStore>(m_stand->fixture.session.get());
    m_lists = std::make_unique<JumpLists>(m_contacts.get(), nullptr, m_stand->store.get());
    m_stand->store->start(m_stand->fixture.session.get());
    QTRY_COMPARE(m_stand->store->threads().size(), 2);
    server.clearRequests();
}

void TestJumpLists::cleanup()
{
    m_lists.reset();
    m_contacts.reset();
    m_stand.reset();
}

void TestJumpLists::findsPeopleContactsAndThreads()
{
    MacShell shell;
    shell.setJumping(true);
    JumpToState jump;
    QAbstractItemModelTester tester(&jump, QAbstractItemModelTester::FailureReportingMode::QtTest);
    jump.setShell(&shell);
    jump.setSession(m_stand->fixture.session.get());
    jump.setSources(m_lists.get());
    jump.setText(u"ann"_qs);
    QCOMPARE(jump.count(), 1); // only the thread until the lists load
    jump.start();
    QTRY_COMPARE(jumpRows(jump).join(u" | "_qs),
                 u"Person Ann Lee | Contact Anna Berg | Group Annex desk | Thread (480) 555-2662"_qs);
    QCOMPARE(jump.rows().at(3).detail, u"Are you open today?"_qs);
    // The contacts had never loaded: the panel read them once.
    QCOMPARE(m_stand->fixture.server.requestsTo("GET", kJumpContactsPath).size(), 1);

    jump.open(0);
    QCOMPARE(shell.dialRequest() ? shell.dialRequest()->number : QString(), u"204"_qs);
    jump.setText(u"2662"_qs);
    jump.open(jump.count() - 1);
    QCOMPARE(shell.threadRequest() ? shell.threadRequest()->id : QString(), u"T2"_qs);
}

void TestJumpLists::everyOpeningLoadsFreshLists()
{
    const StubApiServer &server = m_stand->fixture.server;
    await(m_lists->load(m_stand->fixture.session.get(), u"205"_qs));
    QCOMPARE(m_lists->matches(u"bo"_qs, 4).size(), 0); // this computer's own line is left out
    QCOMPARE(m_lists->matches(u"ann"_qs, 4).size(), 3);

    const qsizetype directoryReads = server.requestsTo("GET", u"extension-directory"_qs).size();
    await(m_lists->load(m_stand->fixture.session.get(), std::nullopt));
    QCOMPARE(server.requestsTo("GET", u"extension-directory"_qs).size(), directoryReads + 1);
    QCOMPARE(server.requestsTo("GET", kJumpContactsPath).size(), 1); // loaded once: not read again
    QCOMPARE(m_lists->matches(u"bo"_qs, 4).size(), 1);
}

OSTRANE_TEST_MAIN(TestJumpLists)
#include "tst_JumpLists.moc"
