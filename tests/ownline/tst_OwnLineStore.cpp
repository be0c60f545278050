/*
 * Checks how the store fills itself from the server, one read after another, and what it keeps
 * when a read fails, answers null or comes too late. A failed line read stops the load and puts
 * its text in error(), while the reads after it fall back on their own and let the rest go on. The
 * signed-in role decides which reads are made, so the tests sign in for themselves before routing
 * answers. Stores are local to each test and are gone before cleanup() drops the fixture.
 */
#include "ownline/store/OwnLineStore.h"
#include "support/TestRegistry.h"

#include "OwnLineReplies.h"

#include <QSignalSpy>
#include <QTest>

using namespace ostrane;
namespace test = ostrane::test;

class TestOwnLineStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup() { m_fixture.reset(); }
    void ownerLoadReadsEverythingInOrder();
    void staffSkipsScreeningAndRecordings();
    void failedReadsFallBack_data();
    void failedReadsFallBack();
    void failedLineReadKeepsEarlierLoad();
    void nullLine();
    void refreshLineFailureKeepsLine();
    void assignmentsNotify();
    void clearForgetsAndDropsLateAnswers();

private:
    std::unique_ptr<test::SessionFixture> m_fixture;
};

void TestOwnLineStore::init()
{
    m_fixture = std::make_unique<test::SessionFixture>();
}

void TestOwnLineStore::ownerLoadReadsEverythingInOrder()
{
    test::OwnLineReplies::signIn(*m_fixture, u"owner"_qs);
    test::OwnLineReplies::routeAll(m_fixture->server);
    OwnLineStore store;
    // Counts the switch to loading and back; a third signal would mean the state flickers between
    // the single reads.
    QSignalSpy loading(&store, &OwnLineStore::loadingChanged);
    test::await(store.load(m_fixture->session.get()));

    const QStringList arrived = test::OwnLineReplies::arrived(m_fixture->server);
    // One request after another, in this order; then the directory's lists (in any order).
    QCOMPARE(arrived.mid(0, 7),
             (QStringList{u"GET me/extension"_qs, u"GET me/voicemail-box"_qs, u"GET me/voicemail-box/greetings"_qs,
                          u"GET tenants/t1/blocked-numbers"_qs, u"GET tenants/t1/call-screening"_qs,
                          u"GET tenants/t1/audio-files"_qs, u"GET me/conference"_qs}));
    // The lists have no fixed order, so they are sorted before comparing. Taking the rest of the
    // record from the eighth request on also makes an extra request fail the test.
    QStringList lists = arrived.mid(7);
    lists.sort();
    QCOMPARE(
        lists,
        (QStringList{u"GET extension-directory"_qs, u"GET tenants/t1/auto-attendants"_qs, u"GET tenants/t1/queues"_qs,
                     u"GET tenants/t1/ring-groups"_qs, u"GET tenants/t1/voicemail-boxes"_qs}));
    for (const test::RecordedRequest &request : m_fixture->server.requests()) {
        QVERIFY(request.body.isEmpty());
        QVERIFY(request.query.isEmpty());
    }

    QVERIFY(store.line());
    QCOMPARE(store.line()->display_name, u"Ann Lee"_qs);
    QVERIFY(store.mailbox());
    QCOMPARE(store.greetings()->greetings.size(), 2);
    QCOMPARE(store.blocked().size(), 2);
    QVERIFY(store.screening());
    QCOMPARE(store.audioFiles().size(), 1);
    QCOMPARE(store.conference()->extension, u"800"_qs);
    QVERIFY(store.directory());
    // The directory exists as an object even without answers, so a count from one of its lists
    // shows that it was really filled.
    QCOMPARE(store.directory()->names().of(TargetKind::ringGroup).size(), 2);
    QVERIFY(!store.error());
    QVERIFY(!store.loading());
    QCOMPARE(loading.count(), 2);
}

void TestOwnLineStore::staffSkipsScreeningAndRecordings()
{
    test::OwnLineReplies::signIn(*m_fixture, u"staff"_qs);
    test::OwnLineReplies::routeAll(m_fixture->server);
    OwnLineStore store;
    const QList<AudioFile> kept{AudioFile{.id = u"old"_qs}};
    // Set beforehand to tell skipped from emptied: for staff the recordings are not read, and a
    // list that is already there has to stay.
    store.setAudioFiles(kept);
    test::await(store.load(m_fixture->session.get()));
    QVERIFY(m_fixture->server.requestsTo("GET", u"tenants/t1/call-screening"_qs).isEmpty());
    QVERIFY(m_fixture->server.requestsTo("GET", u"tenants/t1/audio-files"_qs).isEmpty());
    QVERIFY(!store.screening());
    QCOMPARE(store.audioFiles(), kept);
    // The conference comes after the two skipped reads, so this shows that the load went on past
    // them.
    QVERIFY(store.conference());
}

void TestOwnLineStore::failedReadsFallBack_data()
{
    QTest::addColumn<QString>("path");
    // Above 0 this is the HTTP status of a failure. The other two are answers with a good status:
    // 0 gives null as data, and -1 gives an object with an active slot but no list of greetings.
    QTest::addColumn<int>("status");
    QTest::newRow("screening fails: no recordings read") << u"tenants/t1/call-screening"_qs << 500;
    QTest::newRow("recordings fail") << u"tenants/t1/audio-files"_qs << 500;
    QTest::newRow("blocked fails") << u"tenants/t1/blocked-numbers"_qs << 500;
    QTest::newRow("blocked null") << u"tenants/t1/blocked-numbers"_qs << 0;
    QTest::newRow("greetings lack their list") << u"me/voicemail-box/greetings"_qs << -1;
    QTest::newRow("conference fails") << u"me/conference"_qs << 404;
    QTest::newRow("mailbox fails") << u"me/voicemail-box"_qs << 500;
}

void TestOwnLineStore::failedReadsFallBack()
{
    QFETCH(QString, path);
    QFETCH(int, status);
    test::OwnLineReplies::signIn(*m_fixture, u"admin"_qs);
    // The stand-in answers a route's answers in order: the failing one goes first.
    if (status > 0)
        m_fixture->server.route("GET", path, test::StubResponse::json(status, QJsonObject{}));
    else if (status == 0)
        m_fixture->server.route("GET", path, test::StubResponse::data(QJsonValue::Null));
    else
        m_fixture->server.route("GET", path, test::StubResponse::data(QJsonObject{{u"active_slot"_qs, 1}}));
    test::OwnLineReplies::routeAll(m_fixture->server);
    OwnLineStore store;
    test::await(store.load(m_fixture->session.get()));

    // These hold for each row: a failure after the line read is not reported in error(), and the
    // directory is still set up.
    QVERIFY(store.line());
    QVERIFY(!store.error());
    QVERIFY(!store.loading());
    QVERIFY(store.directory());
    if (path.endsWith(u"call-screening")) {
        QVERIFY(!store.screening());
        // The recordings depend on the screening read: once that fails they are not even asked
        // for.
        QVERIFY(m_fixture->server.requestsTo("GET", u"tenants/t1/audio-files"_qs).isEmpty());
    } else if (path.endsWith(u"audio-files")) {
        QVERIFY(store.screening());
        // Screening was read before the recordings and keeps its value when they fail.
        QVERIFY(store.audioFiles().isEmpty());
    } else if (path.endsWith(u"blocked-numbers")) {
        QVERIFY(store.blocked().isEmpty());
    } else if (path.endsWith(u"greetings")) {
        QVERIFY(!store.greetings());
    } else if (path.endsWith(u"conference")) {
        QVERIFY(!store.conference());
        QVERIFY(!store.directory()->names().of(TargetKind::phoneExtension).isEmpty());
    } else {
        // This branch stands for the mailbox row, but a new path without a branch of its own would
        // end up here too. The greetings are read separately and don't need the box.
        QVERIFY(!store.mailbox());
        QVERIFY(store.greetings());
    }
}

void TestOwnLineStore::failedLineReadKeepsEarlierLoad()
{
    test::OwnLineReplies::signIn(*m_fixture, u"owner"_qs);
    test::OwnLineReplies::routeAll(m_fixture->server);
    OwnLineStore store;
    test::await(store.load(m_fixture->session.get()));
    // Kept to compare the address later: the failed load must leave the same directory object in
    // place, not build another one.
    RoutingDirectory *directory = store.directory();

    m_fixture->server.route(
        "GET", u"me/extension"_qs,
        test::StubResponse::json(500, QJsonObject{{u"error"_qs, QJsonObject{{u"message"_qs, u"Try later."_qs}}}}));
    m_fixture->server.clearRequests();
    test::await(store.load(m_fixture->session.get()));
    // The line is read first, and its failure ends the load: a single request and nothing after
    // it.
    QCOMPARE(m_fixture->server.requests().size(), 1);
    QCOMPARE(store.error(), u"Try later."_qs);
    QVERIFY(!store.loading());
    QVERIFY(store.line());
    QVERIFY(store.mailbox());
    QCOMPARE(store.blocked().size(), 2);
    QCOMPARE(store.directory(), directory);

    // A later good read clears the text.
    test::OwnLineReplies::routeAll(m_fixture->server);
    test::await(store.load(m_fixture->session.get()));
    QVERIFY(!store.error());
}

void TestOwnLineStore::nullLine()
{
    test::OwnLineReplies::signIn(*m_fixture, u"staff"_qs);
    test::OwnLineReplies::routeAll(m_fixture->server);
    OwnLineStore store;
    test::await(store.load(m_fixture->session.get()));
    QVERIFY(store.line());

    // No line any more: both reads say so (a null answer is the server's "none", not a fault
    // that would fail every refresh of the live hub from now on).
    m_fixture->server.route("GET", u"me/extension"_qs, test::StubResponse::data(QJsonValue::Null));
    QSignalSpy changed(&store, &OwnLineStore::lineChanged);
    test::await(store.refreshLine(m_fixture->session.get()));
    QVERIFY(!store.line());
    // One signal, for the line going from present to none.
    QCOMPARE(changed.count(), 1);
    test::OwnLineReplies::routeAll(m_fixture->server);
    test::await(store.refreshLine(m_fixture->session.get()));
    QVERIFY(store.line());
    m_fixture->server.route("GET", u"me/extension"_qs, test::StubResponse::data(QJsonValue::Null));
    test::await(store.load(m_fixture->session.get()));
    QVERIFY(!store.line());
    // For load() too a null line is a normal result, so no error text is set.
    QVERIFY(!store.error());
}

void TestOwnLineStore::refreshLineFailureKeepsLine()
{
    test::OwnLineReplies::signIn(*m_fixture, u"staff"_qs);
    test::OwnLineReplies::routeAll(m_fixture->server);
    OwnLineStore store;
    // Refreshing works on a store that was never loaded and reads the line into it.
    test::await(store.refreshLine(m_fixture->session.get()));
    QVERIFY(store.line());
    // An object with only an id can't be read as a line, unlike null, which means there is none.
    m_fixture->server.route("GET", u"me/extension"_qs, test::StubResponse::data(QJsonObject{{u"id"_qs, u"ext-1"_qs}}));
    // Needed because the checks in the catch block don't run when nothing is thrown; without the
    // flag a silent refresh would pass.
    bool failed = false;
    try {
        test::await(store.refreshLine(m_fixture->session.get()));
    } catch (const ValidationError &error) {
        failed = true;
        QCOMPARE(error.description(),
                 u"The server returned data this app could not read. Please update the app or contact support."_qs);
    }
    QVERIFY(failed);
    QVERIFY(store.line());
    // Unlike load(), refreshLine() hands the failure to its caller as an exception and leaves
    // error() alone.
    QVERIFY(!store.error());
}

void TestOwnLineStore::assignmentsNotify()
{
    OwnLineStore store;
    QSignalSpy line(&store, &OwnLineStore::lineChanged);
    QSignalSpy mailbox(&store, &OwnLineStore::mailboxChanged);
    QSignalSpy blocked(&store, &OwnLineStore::blockedChanged);
    const PhoneLine value{.id = u"ext-1"_qs};
    store.setLine(value);
    store.setLine(value);
    // Setting an equal line again is silent.
    QCOMPARE(line.count(), 1);
    store.setMailbox(std::nullopt);
    store.setMailbox(std::nullopt);
    // The mailbox setter signals on each call, even from none to none, so mailboxChanged doesn't
    // prove that the value differs.
    QCOMPARE(mailbox.count(), 2);
    store.setBlocked({});
    // The list was empty already and the signal still comes, as with the mailbox.
    QCOMPARE(blocked.count(), 1);
}

void TestOwnLineStore::clearForgetsAndDropsLateAnswers()
{
    test::OwnLineReplies::signIn(*m_fixture, u"owner"_qs);
    test::OwnLineReplies::routeAll(m_fixture->server);
    OwnLineStore store;
    // A full load first, so that there is something to forget: on a new store the checks at the
    // end would pass without clear().
    test::await(store.load(m_fixture->session.get()));
    QVERIFY(store.line());

    // A load under way when the user signs out: its answers never reach the cleared store.
    m_fixture->server.route("GET", u"me/voicemail-box"_qs,
                            test::StubResponse::data(test::OwnLineReplies::mailbox()).withDelay(150));
    auto running = store.load(m_fixture->session.get());
    QTRY_VERIFY(!m_fixture->server.requestsTo("GET", u"me/voicemail-box"_qs).isEmpty());
    store.clear();
    // The load is still awaited to its end after clear(). Checking straight away would miss an
    // answer that arrives later and fills the store again.
    test::await(std::move(running));
    QVERIFY(!store.line());
    QVERIFY(!store.mailbox());
    QVERIFY(!store.greetings());
    QVERIFY(store.blocked().isEmpty());
    QVERIFY(!store.screening());
    QVERIFY(!store.conference());
    QVERIFY(!store.directory());
    // The interrupted load must not leave its loading state behind either.
    QVERIFY(!store.loading());
    QVERIFY(!store.saving());
}

OSTRANE_TEST_MAIN(TestOwnLineStore)
#include "tst_OwnLineStore.moc"
