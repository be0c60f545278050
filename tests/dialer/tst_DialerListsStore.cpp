/*
 * Runs a DialerListsStore against a stub API server and checks the requests it sends, the lists it
 * builds and the state it is left in after a failed answer. The usual path is to set the answers
 * with routeAll, await load or loadMore, then read the store's lists and the server's recorded
 * requests. All tests share one fixture pointer and one store pointer, which init fills anew
 * before each test and cleanup empties after it. Routes must be in place before the load that
 * needs them, and a later call to route replaces the earlier answer.
 */
#include "DialerJsonRecords.h"
#include "calls/CallJsonRecords.h"
#include "dialer/store/DialerListsStore.h"
#include "foundation/session/QuorvelSession.h"
#include "support/TestRegistry.h"
#include "support/session/SessionFixture.h"

#include <QSignalSpy>
#include <QTest>

using namespace ostrane;
using namespace ostrane::test;

namespace {

// Keeps the order of the entries, so comparing the result checks sorting as well as membership.
QStringList titlesIn(const QList<Dialer::Entry> &entries)
{
    QStringList titles;
    for (const Dialer::Entry &entry : entries)
        titles << entry.title;
    return titles;
}

/// A contacts store as the match list reads it.
class ListedContacts : public DialerContactsSource
{
public:
    // Changing these rows announces nothing by itself; a test has to emit candidatesChanged on the
    // source.
    QList<Dialer::Entry> rows;
    QList<Dialer::Entry> dialerCandidates() const override { return rows; }
};

} // namespace

/// The dialer lists store against the stand-in API: what it asks for, what it keeps, and how
/// it survives failures.
class TestDialerListsStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls init and cleanup by name around every test function, so no test sees lists or
    // requests left by another.
    void init();
    void cleanup();
    void firstLoad();
    void loadsOnlyOnce();
    void failedDirectory();
    void failedRingGroups();
    void unreadableFirstPage();
    void morePages();
    void noLaterPageWithAFullPane();
    void dialedCallsComeFirst();
    void matchPool();
    void panes();

private:
    /// Answers every request of a first load; a given response replaces that route's answer.
    void routeAll(const QJsonArray &calls = {}, int totalPages = 1, const std::optional<StubResponse> &directory = {},
                  const std::optional<StubResponse> &groups = {}, const std::optional<StubResponse> &page = {});
    // Holds the session and server that the store's loads use. It is declared before the store, so
    // the store is also the first of the two to go when the members are destroyed.
    std::unique_ptr<SessionFixture> m_fixture;
    std::unique_ptr<DialerListsStore> m_store;
};

void TestDialerListsStore::init()
{
    m_fixture = std::make_unique<SessionFixture>(true);
    m_fixture->signIn(u"tok"_qs);
    // A failed check returns from init at once, and Qt Test then skips the test function, so no
    // test runs with a null store.
    QVERIFY(m_fixture->session->user());
    m_store = std::make_unique<DialerListsStore>();
}

void TestDialerListsStore::cleanup()
{
    // The store goes before the fixture, so it never outlives the session that was handed to its
    // loads.
    m_store.reset();
    m_fixture.reset();
}

// The default answers hold three people, of whom 204 is marked do not disturb, and three ring
// groups. A test that wants one failure passes just that response, and the other routes go on
// answering well.
void TestDialerListsStore::routeAll(const QJsonArray &calls, int totalPages,
                                    const std::optional<StubResponse> &directory,
                                    const std::optional<StubResponse> &groups, const std::optional<StubResponse> &page)
{
    StubApiServer &server = m_fixture->server;
    server.route("GET", u"extension-directory"_qs,
                 directory.value_or(StubResponse::data(QJsonArray{directoryJson(u"204"_qs, u"Ann Lee"_qs, true),
                                                                  directoryJson(u"205"_qs, u"Own Line"_qs),
                                                                  directoryJson(u"206"_qs, u"Bo Ray"_qs)})));
    // Support comes before Sales, and one group has a null number. A result of Sales, Support
    // therefore shows both that the groups are sorted and that the numberless one is dropped.
    server.route("GET", u"tenants/t1/ring-groups"_qs,
                 groups.value_or(StubResponse::data(QJsonArray{ringGroupJson(u"600"_qs, u"Support"_qs),
                                                               ringGroupJson(QJsonValue::Null, u"Numberless"_qs),
                                                               ringGroupJson(u"601"_qs, u"Sales"_qs)})));
    server.route("GET", u"call-history/handled-callers"_qs, StubResponse::data(QJsonArray{}));
    // Without a replacement this is page 1, with the number of given calls as the total. The page
    // count is passed separately, so a test can claim more pages than its calls would fill.
    server.route("GET", u"call-history"_qs, page.value_or(pageJson(calls, 1, int(calls.size()), totalPages)));
    // Request counts start here, so nothing recorded during the setup enters a test's totals.
    server.clearRequests();
}

void TestDialerListsStore::firstLoad()
{
    // Calls a and b share a number and fold into one row, while c comes from 204 and has the
    // highest time value, 3 against 2 and 1. Three calls thus give two rows, with 204 on top.
    routeAll({callJson(u"a"_qs, u"+14805550123"_qs, 2), callJson(u"b"_qs, u"+14805550123"_qs, 1),
              callJson(u"c"_qs, u"204"_qs, 3, 60)},
             3);
    QSignalSpy loading(m_store.get(), &DialerListsStore::loadingChanged);
    await(m_store->load(m_fixture->session.get(), u"205"_qs));

    const StubApiServer &server = m_fixture->server;
    QCOMPARE(server.requestsTo("GET", u"extension-directory"_qs).size(), 1);
    QCOMPARE(server.requestsTo("GET", u"tenants/t1/ring-groups"_qs).size(), 1);
    QCOMPARE(server.requestsTo("GET", u"call-history/handled-callers"_qs).size(), 1);
    const auto pages = server.requestsTo("GET", u"call-history"_qs);
    QCOMPARE(pages.size(), 1);
    QCOMPARE(pages[0].query, u"who=mine&limit=30&page=1"_qs);

    // Own Line is missing because its number, 205, was passed to load as the user's own. Tests
    // that pass no number get all three people.
    QCOMPARE(titlesIn(m_store->people()), (QStringList{u"Ann Lee"_qs, u"Bo Ray"_qs}));
    QCOMPARE(titlesIn(m_store->groups()), (QStringList{u"Sales"_qs, u"Support"_qs}));
    QCOMPARE(titlesIn(m_store->recents()), (QStringList{u"Ann Lee"_qs, u"Ann Lee"_qs}));
    QCOMPARE(m_store->recents()[0].note, u"Do not disturb"_qs);
    QCOMPARE(m_store->recents()[1].number, u"+14805550123"_qs);
    // Both folded calls are waiting, so the row says 2, yet waitingCount is 1 because it counts
    // the caller once.
    QCOMPARE(m_store->recents()[1].call->waiting, 2);
    QCOMPARE(m_store->waitingCount(), 1);
    // The folding touches only the recents; the calls themselves are all kept.
    QCOMPARE(m_store->calls().size(), 3);
    QVERIFY(m_store->morePages());
    QCOMPARE(m_store->page(), 1);
    QVERIFY(!m_store->loading() && m_store->loaded() && !m_store->error());
    // One change to loading and one back, however many requests the load makes in between.
    QCOMPARE(loading.size(), 2);

    const QList<Dialer::Dialable> dialables = m_store->dialables();
    // Two people and then two ring groups, each in the order of its own list, which puts Support
    // last at index 3. Recent callers add nothing here.
    QCOMPARE(dialables.size(), 4);
    QCOMPARE(dialables[0],
             (Dialer::Dialable{u"204"_qs, u"Ann Lee"_qs, Dialer::Dialable::Kind::extension, u"Do not disturb"_qs}));
    QCOMPARE(dialables[3],
             (Dialer::Dialable{u"600"_qs, u"Support"_qs, Dialer::Dialable::Kind::ringGroup, std::nullopt}));
}

void TestDialerListsStore::loadsOnlyOnce()
{
    routeAll();
    // Kept in a variable instead of being awaited, so that the next call overlaps with it.
    auto first = m_store->load(m_fixture->session.get(), std::nullopt);
    // A second load while the first runs, and one after it, send nothing.
    await(m_store->load(m_fixture->session.get(), std::nullopt));
    // Finishing the first load here means the third call meets a store that is already loaded.
    await(std::move(first));
    await(m_store->load(m_fixture->session.get(), std::nullopt));
    QCOMPARE(m_fixture->server.requestsTo("GET", u"extension-directory"_qs).size(), 1);
    QCOMPARE(m_fixture->server.requestsTo("GET", u"call-history"_qs).size(), 1);
}

void TestDialerListsStore::failedDirectory()
{
    routeAll({callJson(u"a"_qs, u"+14805550123"_qs, 2)}, 1,
             StubResponse::json(500, QJsonObject{{u"error"_qs, u"Directory is down"_qs}}));
    await(m_store->load(m_fixture->session.get(), std::nullopt));
    QVERIFY(m_store->error());
    // The ring group route still answers with a good list, but without a directory the groups stay
    // empty too.
    QVERIFY(m_store->people().isEmpty() && m_store->groups().isEmpty());
    // The history still loads, and its success does not clear the directory's error.
    QCOMPARE(m_store->recents().size(), 1);
    QVERIFY(m_store->error());
    QVERIFY(!m_store->loading());
}

void TestDialerListsStore::failedRingGroups()
{
    routeAll({}, 1, std::nullopt, StubResponse::json(500, QJsonObject{}));
    await(m_store->load(m_fixture->session.get(), std::nullopt));
    // Unlike a failed directory, failed ring groups cost only their own list and raise no error.
    QCOMPARE(m_store->people().size(), 3);
    QVERIFY(m_store->groups().isEmpty());
    QVERIFY(!m_store->error());
}

void TestDialerListsStore::unreadableFirstPage()
{
    // The status is 200, but data is a number where a list of calls belongs, so the failure comes
    // from decoding and not from the transport.
    routeAll({}, 1, std::nullopt, std::nullopt, StubResponse::json(200, QJsonObject{{u"data"_qs, 3}}));
    await(m_store->load(m_fixture->session.get(), std::nullopt));
    QVERIFY(m_store->error());
    QVERIFY(!m_store->error()->isEmpty());
    QVERIFY(!m_store->morePages() && m_store->recents().isEmpty());
    // The people do not depend on the history, so they survive its failure.
    QCOMPARE(m_store->people().size(), 3);
}

void TestDialerListsStore::morePages()
{
    routeAll({callJson(u"a"_qs, u"+14805550123"_qs, 2)}, 3);
    await(m_store->load(m_fixture->session.get(), std::nullopt));
    StubApiServer &server = m_fixture->server;
    // Drops the request for page 1, so the queries collected below come from loadMore alone.
    server.clearRequests();

    // A later page that fails says nothing and is asked for again.
    server.route("GET", u"call-history"_qs, StubResponse::json(500, QJsonObject{}));
    await(m_store->loadMore(m_fixture->session.get()));
    // The page number moves only on success, which is why the next call asks for page 2 again.
    QCOMPARE(m_store->page(), 1);
    QVERIFY(!m_store->error() && !m_store->loading());
    server.route("GET", u"call-history"_qs, pageJson({callJson(u"b"_qs, u"+14805550199"_qs, 1)}, 2, 3, 3));
    await(m_store->loadMore(m_fixture->session.get()));
    server.route("GET", u"call-history"_qs, pageJson({callJson(u"c"_qs, u"+14805550100"_qs, 0)}, 3, 3, 3));
    await(m_store->loadMore(m_fixture->session.get()));
    // Page 3 of 3 is already in, so this fourth call sends nothing, and the list below holds three
    // queries.
    await(m_store->loadMore(m_fixture->session.get()));
    QStringList queries;
    for (const RecordedRequest &request : server.requestsTo("GET", u"call-history"_qs))
        queries << request.query;
    QCOMPARE(
        queries,
        (QStringList{u"who=mine&limit=30&page=2"_qs, u"who=mine&limit=30&page=2"_qs, u"who=mine&limit=30&page=3"_qs}));
    QCOMPARE(m_store->page(), 3);
    QVERIFY(!m_store->morePages());
    // Each page adds its call to the earlier ones: one from page 1, one from page 2 and one from
    // page 3, all with different numbers.
    QCOMPARE(m_store->calls().size(), 3);
    QCOMPARE(m_store->recents().size(), 3);
}

void TestDialerListsStore::noLaterPageWithAFullPane()
{
    // Sixty different numbers, so no rows fold together and the limit is what cuts the list. The
    // endings run from 1000 to 1059, and the last has the highest time value, so +14805551059 must
    // come first.
    QJsonArray calls;
    for (int i = 0; i < 60; ++i)
        calls << callJson(u"c"_qs + QString::number(i), u"+1480555"_qs + QString::number(1000 + i), i, 30);
    routeAll(calls, 2);
    await(m_store->load(m_fixture->session.get(), std::nullopt));
    QCOMPARE(m_store->recents().size(), DialerListsStore::maxRecents);
    QCOMPARE(m_store->recents().constFirst().number, u"+14805551059"_qs);
    m_fixture->server.clearRequests();
    // The server announced a second page, but the recents are already at maxRecents, so no request
    // goes out.
    await(m_store->loadMore(m_fixture->session.get()));
    QVERIFY(m_fixture->server.requestsTo("GET", u"call-history"_qs).isEmpty());
}

void TestDialerListsStore::dialedCallsComeFirst()
{
    QSignalSpy dialed(m_store.get(), &DialerListsStore::dialedChanged);
    // No name is given, so the row takes the number in display form as its title. Nothing has been
    // loaded yet either: dialed calls need no session.
    m_store->noteDialed(u"4805550111"_qs, u""_qs);
    m_store->noteDialed(u"204"_qs, u"Ann Lee"_qs);
    QCOMPARE(dialed.size(), 2);
    QCOMPARE(m_store->dialed().constFirst().number, u"204"_qs);
    QCOMPARE(titlesIn(m_store->recents()), (QStringList{u"Ann Lee"_qs, u"(480) 555-0111"_qs}));

    // The first history page merges with them.
    routeAll({callJson(u"a"_qs, u"+14805550123"_qs, 2)});
    await(m_store->load(m_fixture->session.get(), std::nullopt));
    // The stand-in's calls lie in 2030, after the dialed ones.
    QCOMPARE(titlesIn(m_store->recents()), (QStringList{u"Ann Lee"_qs, u"Ann Lee"_qs, u"(480) 555-0111"_qs}));
    // The first two rows share the title Ann Lee, so only the number shows that the history call
    // is on top.
    QCOMPARE(m_store->recents()[0].number, u"+14805550123"_qs);
    QCOMPARE(m_store->recents()[1].call->direction, u"local"_qs);
    // noteDialed was given just a number and a name, so this note has to come from the directory
    // that was loaded afterwards.
    QCOMPARE(m_store->recents()[1].note, u"Do not disturb"_qs);
}

void TestDialerListsStore::matchPool()
{
    routeAll();
    await(m_store->load(m_fixture->session.get(), std::nullopt));
    // The test owns both sources and the store gets plain pointers, which lets the end of the test
    // destroy them while the store lives on.
    auto device = std::make_unique<ListedContacts>();
    device->rows = {Dialer::Entry{.key = u"device:+14805550150:Ann Mac"_qs,
                                  .number = u"+14805550150"_qs,
                                  .name = u"Ann Mac"_qs,
                                  .title = u"Ann Mac"_qs,
                                  .source = u"On this computer"_qs},
                    Dialer::Entry{.key = u"device:204:Ann Again"_qs,
                                  .number = u"204"_qs,
                                  .name = u"Ann Again"_qs,
                                  .title = u"Ann Again"_qs,
                                  .source = u"On this computer"_qs}};
    auto shared = std::make_unique<ListedContacts>();
    shared->rows = {Dialer::Entry{.key = u"contact:1"_qs,
                                  .number = u"+14805550160"_qs,
                                  .name = u"Anna Shared"_qs,
                                  .title = u"Anna Shared"_qs,
                                  .source = u"Shared"_qs}};
    QSignalSpy changed(m_store.get(), &DialerListsStore::contactsChanged);
    // Attaching two sources at once is announced as a single change.
    m_store->attach(shared.get(), device.get());
    QCOMPARE(changed.size(), 1);

    const QList<Dialer::Entry> found = m_store->matches(u"an"_qs, DialerListsStore::noLimit);
    // Rows from this computer come before the shared ones, although attach takes the shared source
    // first.
    QCOMPARE(titlesIn(found), (QStringList{u"Ann Mac"_qs, u"Ann Again"_qs, u"Anna Shared"_qs}));
    // The coworker 204 lost to the address book's row of the same number.
    QCOMPARE(m_store->matches(u"bo"_qs, 6).constFirst().source, u"Coworker"_qs);
    QCOMPARE(m_store->matches(u"an"_qs, 2).size(), 2);
    QVERIFY(m_store->matches(u""_qs, 6).isEmpty());

    // A source whose rows change is heard; one no longer attached is not.
    Q_EMIT shared->candidatesChanged();
    QCOMPARE(changed.size(), 2);
    // The count goes from 2 to 3 for the attach itself, stays there for the detached shared
    // source, and reaches 4 with the device source.
    m_store->attach(nullptr, device.get());
    Q_EMIT shared->candidatesChanged();
    Q_EMIT device->candidatesChanged();
    QCOMPARE(changed.size(), 4);

    // Sources that went are left out.
    device.reset();
    shared.reset();
    QCOMPARE(titlesIn(m_store->matches(u"an"_qs, 6)), QStringList{u"Ann Lee"_qs});
}

void TestDialerListsStore::panes()
{
    QCOMPARE(DialerListsStore::paneFromTitle(u"People"_qs), DialerListsStore::Pane::People);
    QCOMPARE(DialerListsStore::paneFromTitle(u"Recent"_qs), DialerListsStore::Pane::Recent);
    // Titles are matched exactly, letter case included.
    QVERIFY(!DialerListsStore::paneFromTitle(u"people"_qs));
    QSignalSpy pane(m_store.get(), &DialerListsStore::paneChanged);
    m_store->setPane(DialerListsStore::Pane::Recent);
    m_store->setPane(DialerListsStore::Pane::People);
    // Two calls but one signal: the store starts on Recent, so setting Recent again changes
    // nothing and stays silent.
    QCOMPARE(pane.size(), 1);
}

// The class with Q_OBJECT is defined in a .cpp file, so the generated .moc has to be included
// after it for the signals and slots to link.
OSTRANE_TEST_MAIN(TestDialerListsStore)
#include "tst_DialerListsStore.moc"
