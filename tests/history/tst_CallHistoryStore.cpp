/*
 * Runs a call-history store through loads, refreshes and edits, with a stub server giving the
 * answers. Qt Test calls init before and cleanup after each slot or data row, so no store, session
 * or recorded request carries over. A slot that needs the server signs in first, registers the
 * answer, awaits the load, and then reads both the store and the recorded requests. Clearing the
 * requests midway limits later checks to what follows. Two slots start a load without awaiting it
 * and change the query meanwhile, to see what a late answer does.
 */
#include "calls/CallJsonRecords.h"
#include "foundation/json/JsonCodec.h"
#include "foundation/session/QuorvelSession.h"
#include "history/store/CallHistoryStore.h"
#include "history/waiting/HistoryCalls.h"
#include "support/TestRegistry.h"
#include "support/session/SessionFixture.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using namespace ostrane;
using namespace ostrane::test;

namespace {

// Keeps the order of the calls, so comparing its result checks the sequence as well as the
// members.
QStringList idsOf(const QList<CallRecord> &calls)
{
    QStringList ids;
    for (const CallRecord &call : calls)
        ids << call.id;
    return ids;
}

QJsonObject optionsJson(const QJsonArray &ownExtensions = {})
{
    QJsonObject options{{QStringLiteral("timezone"), QStringLiteral("America/Phoenix")},
                        {QStringLiteral("extensions"), QJsonArray{}}};
    // An empty list leaves the key out altogether, so the row without own extensions tests a
    // missing key and not an empty array.
    if (!ownExtensions.isEmpty())
        options.insert(QStringLiteral("own_extensions"), ownExtensions);
    return options;
}

} // namespace

/// The call-history store against the stand-in API: set-up, pages, refresh, counts, places and
/// handled marks, each judged by the requests that arrived and what the store then holds.
class TestCallHistoryStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void newStoreAndNotifications();
    void zoneFollowsTheOptions();
    void resetAndNextPages();
    void nextPageIsRefusedWhenNothingIsLeft();
    void staleAnswersWriteNothing();
    void failedLoads();
    void refreshMergesTheFirstPage();
    void countsForEverybodyAndOwnCalls();
    void olderCountsNeverOverwriteNewer();
    void placesOfABusinessAccount();
    void setUpTurnsMyCallsOn_data();
    void setUpTurnsMyCallsOn();
    void marksAndUndoesAHandledCaller();
    void waitingCallersFollowEveryChange();

private:
    void signIn(const QString &role = QStringLiteral("staff"), const QString &kind = QStringLiteral("business"));
    // Declared before the store, so that implicit destruction, which runs in reverse order, also
    // ends the store before the session its loads were given.
    std::unique_ptr<SessionFixture> m_fixture;
    std::unique_ptr<CallHistoryStore> m_store;
};

void TestCallHistoryStore::init()
{
    m_fixture = std::make_unique<SessionFixture>(true);
    m_store = std::make_unique<CallHistoryStore>();
}

void TestCallHistoryStore::cleanup()
{
    // The store goes first, while the session and server it was loading from still exist.
    m_store.reset();
    m_fixture.reset();
}

// Signs in as the fixture's user with the given role and tenant kind, the two values that
// setUpTurnsMyCallsOn varies. The login answer has to be registered before the request goes out.
void TestCallHistoryStore::signIn(const QString &role, const QString &kind)
{
    QJsonObject user = SessionFixture::user();
    user.insert(QStringLiteral("role"), role);
    // toObject gives a copy, so the changed tenant has to be inserted into the user again below.
    QJsonObject tenant = user.value(QStringLiteral("tenant")).toObject();
    tenant.insert(QStringLiteral("kind"), kind);
    user.insert(QStringLiteral("tenant"), tenant);
    m_fixture->server.route(
        "POST", QStringLiteral("auth/login"),
        SessionFixture::login(QStringLiteral("tok"), QString::fromLatin1(SessionFixture::kLater), user));
    await(m_fixture->session->signIn(m_fixture->server.baseUrl().toString(), QStringLiteral("ann"),
                                     QStringLiteral("pw")));
    // A failed check returns from this helper and not from the slot that called it; the test still
    // counts as failed.
    QVERIFY(m_fixture->session->user());
}

void TestCallHistoryStore::newStoreAndNotifications()
{
    CallHistoryStore &store = *m_store;
    // Page 0 of 1 is the state before a first load. It leaves one page to fetch, which is why a
    // next-page load works on a new store.
    QCOMPARE(store.page(), 0);
    QCOMPARE(store.pages(), 1);
    QCOMPARE(store.total(), 0);
    QVERIFY(!store.options() && !store.counts() && !store.mineCount() && !store.error() && !store.loading());
    QVERIFY(store.calls().isEmpty() && store.places().isEmpty() && store.handled().isEmpty());

    QSignalSpy page(&store, &CallHistoryStore::pageChanged);
    QSignalSpy calls(&store, &CallHistoryStore::callsChanged);
    QSignalSpy query(&store, &CallHistoryStore::queryChanged);
    // Page and query are compared with the current value and stay silent when equal. The list is
    // announced even when an empty one replaces an empty one, hence the one signal expected from
    // callsChanged.
    store.setPage(0);
    store.setCalls({});
    store.setQuery(CallQuery{});
    QCOMPARE(page.size(), 0);
    QCOMPARE(calls.size(), 1);
    QCOMPARE(query.size(), 0);
    // A query that differs in a single field is enough for the signal.
    CallQuery searched;
    searched.search = QStringLiteral("ann");
    store.setQuery(searched);
    QCOMPARE(query.size(), 1);
}

void TestCallHistoryStore::zoneFollowsTheOptions()
{
    QCOMPARE(m_store->zone(), QTimeZone::systemTimeZone());
    CallOptions options;
    options.timezone = QStringLiteral("America/Phoenix");
    m_store->setOptions(options);
    QCOMPARE(m_store->zone().id(), QByteArray("America/Phoenix"));
    // A zone id that Qt does not know gives the system zone, the same result as having no options
    // at all, and not the Phoenix zone set just before.
    options.timezone = QStringLiteral("Nowhere/Atlantis");
    m_store->setOptions(options);
    QCOMPARE(m_store->zone(), QTimeZone::systemTimeZone());
}

// Follows both modes of loadPage: false fetches the page after the current one and appends it,
// true starts again at page 1 and replaces the list. The three numbers that end each pageJson call
// are the page, the total of calls and the number of pages.
void TestCallHistoryStore::resetAndNextPages()
{
    signIn();
    StubApiServer &server = m_fixture->server;
    QCOMPARE(m_store->page(), 0);
    // On a new store a next-page load asks for page 1.
    server.route(
        "GET", QStringLiteral("call-history"),
        pageJson({callJson(u"a"_qs, u"+14805550123"_qs, 3), callJson(u"b"_qs, u"+14805550124"_qs, 2)}, 1, 4, 2));
    await(m_store->loadPage(m_fixture->session.get(), false));
    QCOMPARE(idsOf(m_store->calls()), (QStringList{u"a"_qs, u"b"_qs}));
    // Page 2 repeats b (the list moved on the server): the version of page 1 stays.
    server.route(
        "GET", QStringLiteral("call-history"),
        pageJson({callJson(u"b"_qs, u"+19995550000"_qs, 2), callJson(u"c"_qs, u"+14805550125"_qs, 1)}, 2, 4, 2));
    await(m_store->loadPage(m_fixture->session.get(), false));
    // The lists a, b and b, c join to a, b, c: a call whose id is already held is skipped, so it
    // cannot show twice.
    QCOMPARE(idsOf(m_store->calls()), (QStringList{u"a"_qs, u"b"_qs, u"c"_qs}));
    QCOMPARE(m_store->calls()[1].from.number, u"+14805550124"_qs);
    QCOMPARE(m_store->page(), 2);
    // The total is the server's figure and not the length of the list, which is 3 here.
    QCOMPARE(m_store->total(), 4);

    // A search with a plus sign reaches the server as %2B; page and limit come last.
    CallQuery query;
    // A bare plus in a query string is commonly read as a space, which would lose the leading sign
    // of the number searched for.
    query.search = QStringLiteral("+1480 x");
    query.view = CallView::missed;
    m_store->setQuery(query);
    // Forgets the two earlier page loads, so the request counts of 1 below belong to the reset
    // load alone.
    server.clearRequests();
    server.route("GET", QStringLiteral("call-history"), pageJson({}, 1, 0, 0));
    await(m_store->loadPage(m_fixture->session.get(), true));
    const auto sent = server.requestsTo("GET", QStringLiteral("call-history"));
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent[0].query, u"q=%2B1480%20x&outcome=missed&page=1&limit=50"_qs);
    QVERIFY(m_store->calls().isEmpty());
    // The server's zero is taken over as it is, although a new store starts with 1.
    QCOMPARE(m_store->pages(), 0);
    // The reset load reloads the counts, without the tab.
    const auto counts = server.requestsTo("GET", QStringLiteral("call-history/counts"));
    QCOMPARE(counts.size(), 1);
    QCOMPARE(counts[0].query, u"q=%2B1480%20x"_qs);
}

// A next-page load has two grounds for refusal, tested in turn: the last page is already loaded,
// or another load is running.
void TestCallHistoryStore::nextPageIsRefusedWhenNothingIsLeft()
{
    signIn();
    m_fixture->server.route("GET", QStringLiteral("call-history"),
                            pageJson({callJson(u"a"_qs, u"+14805550123"_qs, 1)}, 1, 1, 1));
    await(m_store->loadPage(m_fixture->session.get(), true));
    m_fixture->server.clearRequests();
    // The text planted here shows that a refused load leaves the error alone as well as sending
    // nothing.
    m_store->setError(QStringLiteral("kept"));
    await(m_store->loadPage(m_fixture->session.get(), false));
    QVERIFY(m_fixture->server.requestsTo("GET", QStringLiteral("call-history")).isEmpty());
    QCOMPARE(m_store->errorText(), u"kept"_qs);
    // With page 1 of 3 there is more to fetch, so the loading flag is the one remaining ground for
    // refusal.
    m_store->setPages(3);
    m_store->setLoading(true);
    await(m_store->loadPage(m_fixture->session.get(), false));
    QVERIFY(m_fixture->server.requestsTo("GET", QStringLiteral("call-history")).isEmpty());
}

// A load belongs to the query it was started with. If the query changes before the answer arrives,
// the answer is dropped, since its calls would show under the wrong filter.
void TestCallHistoryStore::staleAnswersWriteNothing()
{
    signIn();
    m_fixture->server.route("GET", QStringLiteral("call-history"),
                            pageJson({callJson(u"old"_qs, u"+14805550123"_qs, 1)}, 1, 1, 1).withDelay(300));
    // Started but not awaited: the delayed answer is still outstanding when the query changes
    // below.
    auto first = m_store->loadPage(m_fixture->session.get(), true);
    CallQuery changed;
    changed.view = CallView::voicemail;
    m_store->setQuery(changed);
    // Waits until the late answer has been dealt with; checking earlier would find an empty list
    // for the wrong reason.
    await(std::move(first));
    QVERIFY(m_store->calls().isEmpty());
    QVERIFY(m_store->loading()); // the load for the new query owns the flag
    m_fixture->server.route("GET", QStringLiteral("call-history"),
                            pageJson({callJson(u"new"_qs, u"+14805550123"_qs, 1)}, 1, 1, 1));
    // The flag is still set at this point and the reset load runs all the same. Unlike a next-page
    // load, it is not held back by a running load.
    await(m_store->loadPage(m_fixture->session.get(), true));
    QCOMPARE(idsOf(m_store->calls()), QStringList{u"new"_qs});
    QVERIFY(!m_store->loading());
}

void TestCallHistoryStore::failedLoads()
{
    signIn();
    StubApiServer &server = m_fixture->server;
    // Two pages are reported so that a next page is left. With one page the load below would be
    // refused and no failure would occur.
    server.route("GET", QStringLiteral("call-history"), pageJson({callJson(u"a"_qs, u"+14805550123"_qs, 1)}, 1, 2, 2));
    await(m_store->loadPage(m_fixture->session.get(), true));
    // A failed next page keeps the list; a failed reset empties it. Page and total stay.
    server.route("GET", QStringLiteral("call-history"),
                 StubResponse::json(
                     500,
                     QJsonObject{{QStringLiteral("error"),
                                  QJsonObject{{QStringLiteral("message"), QStringLiteral("History is down.")}}}}));
    await(m_store->loadPage(m_fixture->session.get(), false));
    QCOMPARE(idsOf(m_store->calls()), QStringList{u"a"_qs});
    // The message in the server's error body is shown to the person word for word.
    QCOMPARE(m_store->errorText(), u"History is down."_qs);
    // The same 500 answer now meets a reset load, which has already given up the old list.
    await(m_store->loadPage(m_fixture->session.get(), true));
    QVERIFY(m_store->calls().isEmpty());
    // Both numbers come from the one successful load at the start of the slot: page 1, total 2.
    QCOMPARE(m_store->page(), 1);
    QCOMPARE(m_store->total(), 2);
    QVERIFY(!m_store->loading());
    // An unreadable page, a record of it or a body that is no JSON: the person reads the
    // failure in words; the log has the decoder's detail with the field that failed.
    QJsonObject badRecord = callJson(u"b"_qs, u"+14805550123"_qs, 1);
    // A number where text is expected makes the record unreadable while the page around it is well
    // formed.
    badRecord.insert(u"id"_qs, 7);
    // Each pair holds an answer and the detail expected in the log. The cases go from a wrong type
    // for the list, through a bad field in one record, to a body cut off in the middle.
    const QList<std::pair<StubResponse, QRegularExpression>> unreadable{
        {StubResponse::json(200, QJsonObject{{QStringLiteral("data"), 3}}), QRegularExpression(u"data: expected"_qs)},
        {pageJson({badRecord}, 1, 1, 1), QRegularExpression(u"data\\[0\\]\\.id: expected text"_qs)},
        {StubResponse{.status = 200, .headers = {{"Content-Type", "application/json"}}, .body = "{\"data\": ["},
         QRegularExpression(u"not JSON"_qs)},
    };
    for (const auto &[answer, logged] : unreadable) {
        server.replaceRoute("GET", QStringLiteral("call-history"), answer);
        // Has to come before the load that logs the warning. Qt Test also fails the slot if an
        // announced message never appears, so this line checks the log as well as silencing it.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"could not be read: .*"_qs + logged.pattern()));
        await(m_store->loadPage(m_fixture->session.get(), true));
        QVERIFY(m_store->failed());
        QCOMPARE(m_store->errorText(),
                 u"The server returned data this app could not read. Please update the app or contact support."_qs);
    }
}

// A refresh fetches the first page again and merges it into the list by id, so calls that were
// loaded earlier and are not on that page survive.
void TestCallHistoryStore::refreshMergesTheFirstPage()
{
    signIn();
    StubApiServer &server = m_fixture->server;
    server.route("GET", QStringLiteral("call-history"),
                 pageJson({callJson(u"c"_qs, u"+14805550123"_qs, 3), callJson(u"b"_qs, u"+14805550124"_qs, 2),
                           callJson(u"a"_qs, u"+14805550125"_qs, 1)},
                          1, 3, 1));
    await(m_store->loadPage(m_fixture->session.get(), true));
    QCOMPARE(m_store->pages(), 1);

    server.clearRequests();
    server.route("GET", QStringLiteral("call-history/handled-callers"),
                 StubResponse::data(
                     QJsonArray{QJsonObject{{QStringLiteral("number"), QStringLiteral("+14805550124")},
                                            {QStringLiteral("handled_at"), QStringLiteral("2030-01-01T13:00:00Z")}}}));
    // The answer holds two new ids, a repeat of one of them under another number, and a held call
    // with new talk time. It leaves out c and a. Its 53 calls make 2 pages at the limit of 50.
    server.route("GET", QStringLiteral("call-history"),
                 pageJson({callJson(u"e"_qs, u"+14805550126"_qs, 5), callJson(u"d"_qs, u"+14805550127"_qs, 4),
                           callJson(u"e"_qs, u"+10000000000"_qs, 5), callJson(u"b"_qs, u"+14805550199"_qs, 2, 30)},
                          1, 53, 2));
    await(m_store->refresh(m_fixture->session.get()));
    // Traced: the list was c, b, a. The new e and d go on top in the server's order, the second e
    // is dropped, b is updated in its place, and c and a stay though the answer lacks them.
    QCOMPARE(idsOf(m_store->calls()), (QStringList{u"e"_qs, u"d"_qs, u"c"_qs, u"b"_qs, u"a"_qs}));
    QCOMPARE(m_store->calls()[0].from.number, u"+14805550126"_qs); // the first of a repeated id
    QCOMPARE(m_store->calls()[3].talk_seconds, 30); // replaced where it stood
    QCOMPARE(m_store->total(), 53);
    // A refresh does not move the page number, so the next load asks for page 2.
    QCOMPARE(m_store->page(), 1);
    // The server now has a second page: older calls keep loading.
    QCOMPARE(m_store->pages(), 2);
    // The refresh has also fetched the handled callers, and the line below shows that it reloads
    // the counts once.
    QVERIFY(m_store->handled().handledAt(u"+14805550124"));
    QCOMPARE(server.requestsTo("GET", QStringLiteral("call-history/counts")).size(), 1);

    // A failed refresh changes nothing and reloads nothing.
    server.clearRequests();
    server.route("GET", QStringLiteral("call-history"), StubResponse::json(500, QJsonObject{}));
    await(m_store->refresh(m_fixture->session.get()));
    QCOMPARE(m_store->calls().size(), 5);
    // A failed refresh is silent: the list on screen is still usable, so no error is set, unlike a
    // failed loadPage.
    QVERIFY(!m_store->failed());
    QVERIFY(m_store->handled().handledAt(u"+14805550124"));
    QVERIFY(server.requestsTo("GET", QStringLiteral("call-history/counts")).isEmpty());
}

void TestCallHistoryStore::countsForEverybodyAndOwnCalls()
{
    signIn();
    StubApiServer &server = m_fixture->server;
    // Both kinds of counts use one path and differ in the query alone, so the answer is picked by
    // the query: 4 for own calls, 40 for everybody.
    server.route("GET", QStringLiteral("call-history/counts"), [](const RecordedRequest &request) {
        return request.query.contains(u"who=mine") ? countsJson(4) : countsJson(40);
    });
    // Without own extensions there is one request and no own count.
    m_store->setMineCount(9);
    await(m_store->loadCounts(m_fixture->session.get()));
    QCOMPARE(server.requestsTo("GET", QStringLiteral("call-history/counts")).size(), 1);
    QCOMPARE(m_store->counts()->all, 40);
    QVERIFY(!m_store->mineCount());

    CallOptions options;
    options.timezone = QStringLiteral("UTC");
    // One own extension is enough to make the load send a second request, for the person's own
    // calls.
    options.own_extensions = QList<QString>{u"204"_qs};
    m_store->setOptions(options);
    server.clearRequests();
    await(m_store->loadCounts(m_fixture->session.get()));
    const auto sent = server.requestsTo("GET", QStringLiteral("call-history/counts"));
    QCOMPARE(sent.size(), 2);
    // The order of the two requests is not part of the contract, so the queries are sorted. The
    // empty one, for everybody, sorts first.
    QStringList queries{sent[0].query, sent[1].query};
    queries.sort();
    QCOMPARE(queries, (QStringList{QString(), u"who=mine"_qs}));
    QCOMPARE(m_store->mineCount(), 4);

    // The everybody request fails: no counts, the own count stays.
    server.route("GET", QStringLiteral("call-history/counts"), [](const RecordedRequest &request) {
        return request.query.contains(u"who=mine") ? countsJson(5) : StubResponse::json(500, QJsonObject{});
    });
    await(m_store->loadCounts(m_fixture->session.get()));
    QVERIFY(!m_store->counts());
    // This is the new answer and not the earlier 4: the two requests succeed or fail apart, and
    // the failed one clears its own figure, which was 40.
    QCOMPARE(m_store->mineCount(), 5);
}

// Two loads of the counts overlap, and the answer to the first comes last. What counts is the
// order of asking, not the order of arrival.
void TestCallHistoryStore::olderCountsNeverOverwriteNewer()
{
    signIn();
    StubApiServer &server = m_fixture->server;
    server.route("GET", QStringLiteral("call-history/counts"), [](const RecordedRequest &request) {
        // The first filter's answer is slow, the second's quick.
        return request.query.contains(u"direction=inbound") ? countsJson(1).withDelay(400) : countsJson(2);
    });
    CallQuery inbound;
    inbound.direction = CallDirection::inbound;
    m_store->setQuery(inbound);
    // Left running while the query changes and the second load overtakes it.
    auto older = m_store->loadCounts(m_fixture->session.get());
    m_store->setQuery(CallQuery{});
    await(m_store->loadCounts(m_fixture->session.get()));
    // Without this wait the check below would run before the slow answer had a chance to overwrite
    // the 2 with a 1.
    await(std::move(older));
    QCOMPARE(m_store->counts()->all, 2);
}

// Places come from four lists of the tenant, each with its own request. The four answers cover a
// filled list, a list with gaps in its entries, an empty list and a failure.
void TestCallHistoryStore::placesOfABusinessAccount()
{
    signIn();
    StubApiServer &server = m_fixture->server;
    const auto tenant = [](const char16_t *path) { return u"tenants/t1/"_qs + QString::fromUtf16(path); };
    server.route("GET", tenant(u"ring-groups"),
                 StubResponse::data(QJsonArray{
                     QJsonObject{{QStringLiteral("id"), QStringLiteral("rg1")}, {QStringLiteral("name"), QString()}}}));
    // Three entries for three sources of a name: none at all, a display name, and just a number.
    // The last one also states that it is not shared.
    server.route("GET", tenant(u"auto-attendants"),
                 StubResponse::data(QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("aa1")}},
                                               QJsonObject{{QStringLiteral("id"), QStringLiteral("aa2")},
                                                           {QStringLiteral("display_name"), QStringLiteral("Main")}},
                                               QJsonObject{{QStringLiteral("id"), QStringLiteral("aa3")},
                                                           {QStringLiteral("number"), QStringLiteral("300")},
                                                           {QStringLiteral("shared"), false}}}));
    server.route("GET", tenant(u"queues"), StubResponse::data(QJsonArray{}));
    server.route("GET", tenant(u"call-flows"), StubResponse::json(500, QJsonObject{}));
    await(m_store->loadPlaces(m_fixture->session.get()));
    const QList<PlaceGroup> &places = m_store->places();
    // The empty queues and the failed call flows give no group, and the failure does not take the
    // other lists down with it.
    QCOMPARE(places.size(), 2);
    QCOMPARE(places[0].title, u"Ring groups"_qs);
    QCOMPARE(places[0].entries[0].name, QString()); // an empty name stays empty
    // The key joins the kind of place and the id, so equal ids of different kinds stay apart.
    QCOMPARE(places[0].entries[0].key(), u"ring_group:rg1"_qs);
    QCOMPARE(places[1].title, u"Menus"_qs);
    // A missing name falls back to a general word, while the empty one above was kept. Missing and
    // empty are different cases.
    QCOMPARE(places[1].entries[0].name, u"Auto attendant"_qs);
    QCOMPARE(places[1].entries[1].name, u"Main"_qs);
    QCOMPARE(places[1].entries[2].name, u"300"_qs);
    // An entry that says nothing about sharing counts as shared; an explicit false is respected.
    QVERIFY(places[1].entries[0].shared);
    QVERIFY(!places[1].entries[2].shared);
    // Known places are not asked for again.
    server.clearRequests();
    await(m_store->loadPlaces(m_fixture->session.get()));
    // This covers the call flows too: the list that failed is not tried again once other places
    // are known.
    QVERIFY(server.requests().isEmpty());
}

// The first row meets the three conditions for starting on own calls: a staff role, a business
// account and at least one own extension. Each later row breaks exactly one of them.
void TestCallHistoryStore::setUpTurnsMyCallsOn_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QJsonArray>("ownExtensions");
    QTest::addColumn<bool>("mine");
    QTest::newRow("staff with own extensions") << u"staff"_qs << u"business"_qs << QJsonArray{u"204"_qs} << true;
    QTest::newRow("owner") << u"owner"_qs << u"business"_qs << QJsonArray{u"204"_qs} << false;
    QTest::newRow("household") << u"staff"_qs << u"residential"_qs << QJsonArray{u"204"_qs} << false;
    QTest::newRow("no own extensions") << u"staff"_qs << u"business"_qs << QJsonArray{} << false;
}

void TestCallHistoryStore::setUpTurnsMyCallsOn()
{
    QFETCH(QString, role);
    QFETCH(QString, kind);
    QFETCH(QJsonArray, ownExtensions);
    QFETCH(bool, mine);
    signIn(role, kind);
    StubApiServer &server = m_fixture->server;
    server.route("GET", QStringLiteral("call-history/options"), StubResponse::data(optionsJson(ownExtensions)));
    // A null record can switch the flag off only if it is read, which is how the owner row differs
    // from the others below.
    server.route("GET", QStringLiteral("tenants/t1/call-screening"), StubResponse::data(QJsonValue::Null));
    server.route("GET", QStringLiteral("call-history"), pageJson({callJson(u"a"_qs, u"+14805550123"_qs, 1)}, 1, 1, 1));
    // Starts as true, so that both outcomes show: turned off by the null record, or left untouched
    // because nobody asked.
    m_store->setScreeningEnabled(true);
    await(m_store->loadSetup(m_fixture->session.get()));
    QCOMPARE(m_store->query().mine, mine);
    QCOMPARE(m_store->zone().id(), QByteArray("America/Phoenix"));
    const auto pages = server.requestsTo("GET", QStringLiteral("call-history"));
    // A single page request means the own-calls choice is made before the first page is fetched.
    // Choosing afterwards would need a second load.
    QCOMPARE(pages.size(), 1);
    QCOMPARE(pages[0].query.startsWith(u"who=mine"), mine);
    // Only owners and admins read screening: a null record turns it off.
    QCOMPARE(server.requestsTo("GET", QStringLiteral("tenants/t1/call-screening")).size(), role == u"owner" ? 1 : 0);
    QCOMPARE(m_store->screeningEnabled(), role != u"owner");
    // Loaded options are not asked for again.
    await(m_store->loadSetup(m_fixture->session.get()));
    // The requests were not cleared, so the total of 1 spans both set-ups.
    QCOMPARE(server.requestsTo("GET", QStringLiteral("call-history/options")).size(), 1);
}

void TestCallHistoryStore::marksAndUndoesAHandledCaller()
{
    signIn();
    StubApiServer &server = m_fixture->server;
    RecentCall newest;
    // The slash and the question mark would split the path or start a query if sent raw. The
    // routes below match only when the id is percent-encoded as one path segment.
    newest.id = QStringLiteral("c/1?x");
    newest.number = QStringLiteral("+14805550123");
    server.route("POST", QStringLiteral("call-history/c%2F1%3Fx/handled"),
                 StubResponse::data(QJsonObject{{QStringLiteral("number"), QStringLiteral("+14805550123")},
                                                {QStringLiteral("handled_at"), QStringLiteral("not a date")}}));
    // Taken before the request, as the lower bound for a mark that falls back to the current time.
    // The comparison allows one second of slack.
    const QDateTime before = QDateTime::currentDateTimeUtc();
    await(m_store->markHandled({newest}, m_fixture->session.get()));
    const auto mark = m_store->handled().handledAt(u"+14805550123");
    QVERIFY(mark && *mark >= before.addSecs(-1)); // an unreadable time is now

    server.route("DELETE", QStringLiteral("call-history/c%2F1%3Fx/handled"), StubResponse::json(204, QJsonValue::Null));
    // Undoing a mark fetches the handled callers again after the DELETE, and the table is then
    // empty because this answer is.
    server.route("GET", QStringLiteral("call-history/handled-callers"), StubResponse::data(QJsonArray{}));
    await(m_store->unmarkHandled({newest}, m_fixture->session.get()));
    QVERIFY(m_store->handled().isEmpty());
    // Counted over the whole slot, so it also shows that setting a mark did not fetch the list.
    QCOMPARE(server.requestsTo("GET", QStringLiteral("call-history/handled-callers")).size(), 1);

    // Nothing is sent for no calls.
    server.clearRequests();
    await(m_store->markHandled({}, m_fixture->session.get()));
    QVERIFY(server.requests().isEmpty());
}

// Changes the list and the handled table in several ways and after each one compares the store's
// waiting callers with the rule worked out afresh, so a change that leaves the store's answer out
// of date shows up at that step.
void TestCallHistoryStore::waitingCallersFollowEveryChange()
{
    // Calls of `from` at `minutes`, answered when they talked.
    const auto call = [](const QString &id, const QString &from, int minutes, int talk = 0) {
        // Goes through the JSON decoder, so the records are built the way a server answer would
        // build them. Talk time defaults to 0, which makes a call missed.
        return json::decodeBytes<CallRecord>(QJsonDocument(callJson(id, from, minutes, talk)).toJson());
    };
    const QString ann = u"+14805550123"_qs;
    const QString bo = u"+14805550124"_qs;
    // Written with brackets and spaces, unlike the other two numbers, so the comparison also
    // covers a caller in that form.
    const QString cy = u"(480) 555-0125"_qs;
    CallHistoryStore &store = *m_store;
    // After each change the store's callers are the rule's over its whole list.
    const auto verify = [&store] {
        QList<RecentCall> recent;
        for (const CallRecord &record : store.calls())
            recent << HistoryCalls::recentCall(record);
        const QList<WaitingCaller> expected = waitingCallers(recent, store.handled());
        QCOMPARE(store.waitingCallers(), expected);
        QCOMPARE(store.waitingCount(), expected.size());
        // Asking for at most one caller has to give the start of the full list. The minimum is
        // needed because QList::first must not be asked for more elements than there are.
        QCOMPARE(store.waitingCallers(1), expected.first(std::min<qsizetype>(1, expected.size())));
    };
    // Newest first, as the minutes show. Ann's missed call at 10 is later than her answered one at
    // 1.
    store.setCalls({call(u"a2"_qs, ann, 10), call(u"b1"_qs, bo, 5), call(u"a1"_qs, ann, 1, 30)});
    verify();
    // Older calls go to the end, as a next page would bring them. Bo's answered call at -300 is
    // older than his missed one at 5.
    store.appendCalls({call(u"c1"_qs, cy, -100), call(u"a0"_qs, ann, -200), call(u"b0"_qs, bo, -300, 12)});
    verify();
    // A new missed call on top; Bo's missed call was answered after all.
    store.mergeFirstPage({call(u"c2"_qs, cy, 20), call(u"a2"_qs, ann, 10), call(u"b1"_qs, bo, 5, 40)});
    // Of the three merged ids, c2 alone was not held before. The other two are updated in place
    // and do not count as new on top.
    QCOMPARE(store.callsOnTop(), 1);
    verify();
    HandledTable handled;
    handled.note(ann, QDateTime(QDate(2030, 1, 1), QTime(12, 15), QTimeZone::utc()));
    // The calls stay as they are here, so the waiting callers have to follow the handled table as
    // well as the list.
    store.setHandled(handled);
    verify();
    // An extension's missed call waits for nobody; a call of one instant keeps the list's order.
    store.mergeFirstPage({call(u"e1"_qs, u"204"_qs, 30), call(u"b2"_qs, bo, 20), call(u"c2"_qs, cy, 20)});
    verify();
    // With the mark gone, Ann's missed call counts again.
    store.setHandled({});
    verify();
    // Ann, Bo and Cy, each with a missed call as the latest; extension 204 is not among them. The
    // fixed number guards against both sides of the comparison being wrong in the same way.
    QCOMPARE(store.waitingCount(), 3);
}

OSTRANE_TEST_MAIN(TestCallHistoryStore)
#include "tst_CallHistoryStore.moc"
