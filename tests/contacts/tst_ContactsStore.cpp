/*
 * Drives ContactsStore through a signed-in session against a stub server and judges it by the
 * requests recorded there and by what the store shows. For each test, init makes a fixture, a
 * manual clock and a store; load() then gives the store a first list and empties the request log,
 * so later counts cover only the test's own actions. Two kinds of time are at work: the undo
 * window moves only when the clock is advanced, while answer delays on the server pass in real
 * time and are waited for with await or the QTRY macros. saved() is the list as the server gave
 * it, and visibleContacts() is that list sorted, with waiting and unanswered removals already
 * applied.
 */
#include "ContactJson.h"
#include "contacts/store/ContactsStore.h"
#include "dialer/store/DialerListsStore.h"
#include "foundation/session/QuorvelSession.h"
#include "support/Failure.h"
#include "support/RequestsSettled.h"
#include "support/TestRegistry.h"
#include "support/calling/ManualScheduler.h"
#include "support/session/SessionFixture.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using namespace ostrane;
using namespace ostrane::test;

namespace {

// The t1 has to be the tenant of the user the fixture signs in. The store builds its paths from
// that tenant, and requests to another one would miss both the routes and the counts.
const QString kContactsPath = QStringLiteral("tenants/t1/contacts");

// Gives a contact exactly one number. That matters for removals: taking away or moving the only
// number makes the whole contact disappear.
QJsonArray storeNumbers(const QString &id, const QString &number)
{
    return QJsonArray{numberJson(id, number)};
}

// Reads the visible list and not the saved one, so a contact waiting to be removed is missing here
// while saved() still holds it.
QStringList visibleNames(const ContactsStore &store)
{
    QStringList names;
    for (const Contact &contact : store.visibleContacts())
        names << contact.name;
    return names;
}

// A body that is not a JSON object gives an empty object, so a lookup in it fails the comparison
// that follows instead of crashing.
QJsonObject bodyOf(const RecordedRequest &request)
{
    return QJsonDocument::fromJson(request.body).object();
}

} // namespace

/// The contacts store against the stand-in API: loads, the directory, changes with their
/// refusals, and removals through the undo window on a manual clock, each judged by the
/// requests that arrived and by what the store then shows.
class TestContactsStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void dialerMatchesReadTheVisibleContacts();
    // Qt Test runs init before and cleanup after each row of a data table, not once per slot, so
    // no row sees the store or the requests of the one before.
    void init();
    void cleanup();
    void firstRefreshLoadsContactsAndCoworkers();
    void laterRefreshesCountChanges();
    void anOvertakenRefreshIsDropped();
    void failedRefreshesKeepTheList_data();
    void failedRefreshesKeepTheList();
    void createAndUpdateSendTheirBodies();
    void aCreateWhoseAnswerWasLostIsSentOnce_data();
    void aCreateWhoseAnswerWasLostIsSentOnce();
    void comingBackToTheAppRereadsLoadedContacts();
    void staleUpdateFoldsInTheServersContact();
    void renameOfAVanishedContactRefreshesFirst();
    void undoWithinTheWindowSendsNothing();
    void theWindowEndsAndTheRequestGoes();
    void aSecondRemovalSendsTheFirstAtOnce();
    void removalAnswersAreFoldedIn();
    void failedRemovalsAreExplained_data();
    void failedRemovalsAreExplained();
    void overlappingSendsEachStayHiddenUntilAnswered();
    void aFlushSendsTheWaitingRemovalBeforeSignOut();
    void aWindowEndingAfterSignOutSendsNothing();
    void anotherSignInStartsAfresh();

private:
    // Gives the store its first list. Tests that look at the very first refresh, or at a store not
    // yet loaded, leave it out.
    void load(const QJsonArray &contacts);
    // Owns the session that the store holds by plain pointer, so it has to live longer than
    // m_store.
    std::unique_ptr<SessionFixture> m_fixture;
    // Shared with the store, which times the undo window on it: a test ends a window by advancing
    // the clock instead of waiting.
    std::shared_ptr<ManualScheduler> m_clock;
    std::unique_ptr<ContactsStore> m_store;
};

// The order counts: the user is signed in and the directory has its answer before the store
// exists, since the first refresh reads both the contacts and the directory.
void TestContactsStore::init()
{
    m_fixture = std::make_unique<SessionFixture>(true);
    m_fixture->signIn(QStringLiteral("tok"));
    // Stops here if signing in failed; without a user there is no tenant to load contacts for, and
    // later failures would only hide the cause.
    QVERIFY(m_fixture->session->user());
    m_fixture->server.route(
        "GET", QStringLiteral("extension-directory"),
        StubResponse::data(QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("e1")},
                                                  {QStringLiteral("display_name"), QStringLiteral("Cy")}}}));
    m_clock = std::make_shared<ManualScheduler>();
    m_store = std::make_unique<ContactsStore>(m_fixture->session.get(), m_clock);
}

// Takes things down in the reverse order of init. The store goes first because it still points at
// the session inside the fixture.
void TestContactsStore::cleanup()
{
    m_store.reset();
    m_clock.reset();
    m_fixture.reset();
}

void TestContactsStore::load(const QJsonArray &contacts)
{
    // The answer stays in place after this read, so a later refresh gets the same list until a
    // test routes another.
    m_fixture->server.route("GET", kContactsPath, StubResponse::data(contacts));
    await(m_store->refresh());
    QVERIFY(m_store->loaded());
    // Clears the log of requests but not the routes. A test that expects one GET afterwards means
    // one beyond this load.
    m_fixture->server.clearRequests();
}

void TestContactsStore::firstRefreshLoadsContactsAndCoworkers()
{
    // Both spies are connected before the refresh, so they also show whether the first load sends
    // a signal at all.
    QSignalSpy version(m_store.get(), &ContactsStore::versionChanged);
    QSignalSpy canEdit(m_store.get(), &ContactsStore::canEditChanged);
    QVERIFY(!m_store->canEdit());
    // The server sends bob before Ann. The visible list is sorted by name without regard to case,
    // while saved() keeps the order received, and the checks below look at both.
    m_fixture->server.route("GET", kContactsPath,
                            StubResponse::data(QJsonArray{
                                contactJson(QStringLiteral("c2"), QStringLiteral("bob"),
                                            storeNumbers(QStringLiteral("n2"), QStringLiteral("+14805550102"))),
                                contactJson(QStringLiteral("c1"), QStringLiteral("Ann"),
                                            storeNumbers(QStringLiteral("n1"), QStringLiteral("+14805550101")))}));
    await(m_store->refresh());
    QCOMPARE(visibleNames(*m_store), (QStringList{QStringLiteral("Ann"), QStringLiteral("bob")}));
    QCOMPARE(m_store->saved().first().id, QStringLiteral("c2")); // the server's order is kept
    // The version counts changes to a list already shown. The first load has nothing to differ
    // from, so it stays at 0 and sends no signal.
    QCOMPARE(m_store->version(), 0);
    QCOMPARE(version.size(), 0);
    QVERIFY(m_store->savedAt());
    // Editing opens only after a successful load, and the single signal marks that one change from
    // false to true.
    QVERIFY(m_store->canEdit());
    QCOMPARE(canEdit.size(), 1);
    QCOMPARE(m_store->coworkers()->first().display_name, QStringLiteral("Cy"));
    // The directory is loaded once: later refreshes leave it alone.
    await(m_store->refresh());
    // The log was not cleared in this test, so the count covers both refreshes.
    QCOMPARE(m_fixture->server.requestsTo("GET", QStringLiteral("extension-directory")).size(), 1);
    QCOMPARE(m_store->contactWithID(QStringLiteral("c1"))->name, QStringLiteral("Ann"));
}

void TestContactsStore::laterRefreshesCountChanges()
{
    QJsonObject ann = contactJson(QStringLiteral("c1"), QStringLiteral("Ann"),
                                  storeNumbers(QStringLiteral("n1"), QStringLiteral("+14805550101")));
    load({ann});
    // Reads the same answer a second time: a refresh that brings nothing new leaves the version
    // alone.
    await(m_store->refresh());
    QCOMPARE(m_store->version(), 0);
    // Only the time of the last update differs, with name, numbers and revision as before. That is
    // enough to count as a change and takes the version from 0 to 1.
    ann.insert(QStringLiteral("updated_at"), QStringLiteral("2030-01-02T00:00:00Z"));
    m_fixture->server.route("GET", kContactsPath, StubResponse::data(QJsonArray{ann}));
    await(m_store->refresh());
    QCOMPARE(m_store->version(), 1);
}

// Two refreshes overlap and the older one answers last. Its answer must not replace the newer
// list.
void TestContactsStore::anOvertakenRefreshIsDropped()
{
    // The two answers for this path are handed out in turn: the first read gets "Old" after 300
    // ms, the second gets "New" at once.
    m_fixture->server.route(
        "GET", kContactsPath,
        StubResponse::data(QJsonArray{contactJson(QStringLiteral("c1"), QStringLiteral("Old"), {})}).withDelay(300));
    m_fixture->server.route(
        "GET", kContactsPath,
        StubResponse::data(QJsonArray{contactJson(QStringLiteral("c1"), QStringLiteral("New"), {})}));
    const qsizetype reads = m_fixture->server.requestsTo("GET", kContactsPath).size();
    auto first = m_store->refresh();
    // Waits until the first request has reached the server. Without this the second refresh might
    // arrive first and take the "Old" answer, and the test would no longer overlap the way it
    // means to.
    QTRY_COMPARE(m_fixture->server.requestsTo("GET", kContactsPath).size(), reads + 1); // the first read goes first
    // Finishes while the first answer is still held back, so "New" is in the store before "Old"
    // arrives.
    await(m_store->refresh());
    await(std::move(first));
    QCOMPARE(m_store->saved().first().name, QStringLiteral("New"));
}

// Both rows fail the refresh, but only a missing answer counts as being offline. A 500 shows that
// the server was reached, so it gives an error text without the offline flag.
void TestContactsStore::failedRefreshesKeepTheList_data()
{
    QTest::addColumn<StubResponse>("failure");
    QTest::addColumn<bool>("offline");
    QTest::newRow("no answer") << StubResponse::dropped() << true;
    QTest::newRow("server error") << StubResponse::json(
        500,
        QJsonObject{
            {QStringLiteral("error"), QJsonObject{{QStringLiteral("message"), QStringLiteral("Down for a moment")}}}})
                                  << false;
}

void TestContactsStore::failedRefreshesKeepTheList()
{
    QFETCH(StubResponse, failure);
    QFETCH(bool, offline);
    load({contactJson(QStringLiteral("c1"), QStringLiteral("Ann"),
                      storeNumbers(QStringLiteral("n1"), QStringLiteral("+14805550101")))});
    // Copied before the failure. A failed refresh must not move this time, as it tells how old the
    // list on show is.
    const QDateTime savedAt = *m_store->savedAt();
    m_fixture->server.route("GET", kContactsPath, failure);
    await(m_store->refresh());
    QCOMPARE(m_store->offline(), offline);
    QVERIFY(m_store->refreshError() && !m_store->refreshError()->isEmpty());
    QCOMPARE(*m_store->savedAt(), savedAt);
    QCOMPARE(visibleNames(*m_store), QStringList{QStringLiteral("Ann")});
    // The old list stays readable, but changes are held back until a refresh succeeds again,
    // whichever way the last one failed.
    QVERIFY(!m_store->canEdit());
    // An empty list is still a good answer: it clears both signs of failure and allows editing
    // again.
    m_fixture->server.route("GET", kContactsPath, StubResponse::data(QJsonArray{}));
    await(m_store->refresh());
    QVERIFY(!m_store->offline() && !m_store->refreshError() && m_store->canEdit());
}

void TestContactsStore::createAndUpdateSendTheirBodies()
{
    load({});
    const QJsonObject created = contactJson(QStringLiteral("c9"), QStringLiteral("Dee"),
                                            storeNumbers(QStringLiteral("n9"), QStringLiteral("+14805550109")), 1);
    // The id c9 exists only in this answer. Finding it in the store afterwards shows that the
    // server's record was taken in, not the draft.
    m_fixture->server.route("POST", kContactsPath, StubResponse::data(created));
    // The list the background refreshes read from now on.
    m_fixture->server.route("GET", kContactsPath, StubResponse::data(QJsonArray{created}));
    ContactDraft draft = ContactDraft::withNumber(QStringLiteral("480 555 0109"), QStringLiteral("Mobile"));
    draft.name = QStringLiteral("Dee");
    const Contact contact = await(m_store->create(draft));
    QCOMPARE(contact.id, QStringLiteral("c9"));
    QVERIFY(m_store->contactWithID(QStringLiteral("c9")));
    QCOMPARE(m_store->contactWithID(QStringLiteral("c9"))->name, QStringLiteral("Dee"));
    const auto posts = m_fixture->server.requestsTo("POST", kContactsPath);
    QCOMPARE(posts.size(), 1);
    // The label is set only on the draft; the created contact in the answer need not carry it, so
    // the request body is where it can be checked.
    QCOMPARE(bodyOf(posts.first())
                 .value(QStringLiteral("numbers"))
                 .toArray()
                 .first()
                 .toObject()
                 .value(QStringLiteral("label")),
             QJsonValue(QStringLiteral("Mobile")));

    QJsonObject updated = created;
    updated.insert(QStringLiteral("name"), QStringLiteral("Dee Dee"));
    updated.insert(QStringLiteral("revision"), 2);
    m_fixture->server.route("PATCH", kContactsPath + QStringLiteral("/c9"), StubResponse::data(updated));
    m_fixture->server.route("GET", kContactsPath, StubResponse::data(QJsonArray{updated}));
    draft.name = QStringLiteral("Dee Dee");
    // The contact returned by create is passed back in, and its revision 1 is what the PATCH
    // carries. The server uses that to tell whether the change was based on the latest version.
    await(m_store->update(contact, draft));
    const QJsonObject sent =
        bodyOf(m_fixture->server.requestsTo("PATCH", kContactsPath + QStringLiteral("/c9")).first());
    QCOMPARE(sent.value(QStringLiteral("revision")), QJsonValue(1));
    QCOMPARE(sent.value(QStringLiteral("name")), QJsonValue(QStringLiteral("Dee Dee")));
    // Still one entry: the answer replaces the contact with the same id instead of adding a
    // second.
    QTRY_COMPARE(m_store->saved().size(), 1);
    QCOMPARE(m_store->saved().first().revision, 2);
}

// The last two columns are request totals over both presses. A contact that was saved needs no
// second POST; if the draft has changed since, one PATCH brings the saved contact up to date. Only
// a create that never reached the server is posted again.
void TestContactsStore::aCreateWhoseAnswerWasLostIsSentOnce_data()
{
    QTest::addColumn<bool>("savedFirst");
    QTest::addColumn<bool>("editedBetween");
    QTest::addColumn<int>("posts");
    QTest::addColumn<int>("patches");
    // The server saved the contact, then the connection broke before its answer arrived.
    QTest::newRow("saved, sent again") << true << false << 1 << 0;
    QTest::newRow("saved, then the draft changed") << true << true << 1 << 1;
    // The connection broke before the server took it: the second press sends it.
    QTest::newRow("never arrived") << false << false << 2 << 0;
}

void TestContactsStore::aCreateWhoseAnswerWasLostIsSentOnce()
{
    QFETCH(bool, savedFirst);
    QFETCH(bool, editedBetween);
    QFETCH(int, posts);
    QFETCH(int, patches);
    // A same-named contact that was there before is no answer to the create.
    const QJsonObject older = contactJson(QStringLiteral("c1"), QStringLiteral("Dee"),
                                          storeNumbers(QStringLiteral("n1"), QStringLiteral("+14805550101")));
    load({older});
    StubApiServer &server = m_fixture->server;
    // Plays the server's own list. It is shared by pointer because the route handlers keep it and
    // are still registered after this function returns, until cleanup takes the server down.
    auto held = std::make_shared<QJsonArray>(QJsonArray{older});
    const QJsonObject dee = contactJson(QStringLiteral("c9"), QStringLiteral("Dee"),
                                        storeNumbers(QStringLiteral("n9"), QStringLiteral("+14805550109")));
    // True for the first POST only, so exactly one answer is lost and a repeated POST would be
    // answered normally.
    auto dropNext = std::make_shared<bool>(true);
    server.route("POST", kContactsPath, [held, dee, savedFirst, dropNext](const RecordedRequest &) {
        const bool drop = *dropNext;
        *dropNext = false;
        // The contact is kept either when the answer will be delivered or when this row says the
        // server saved it before the line broke. With savedFirst false the first POST leaves the
        // list at one contact and the second makes it two.
        if (!drop || savedFirst)
            held->append(dee);
        return drop ? StubResponse::dropped() : StubResponse::data(dee);
    });
    // Reads the list at the time of the request, so the store sees what the POST and PATCH
    // handlers have done so far.
    server.route("GET", kContactsPath, [held](const RecordedRequest &) { return StubResponse::data(*held); });
    // The created contact is the last entry here, as the older one was there first. A PATCH
    // without a preceding save would rename the wrong one, but only c9 has this route.
    server.route("PATCH", kContactsPath + QStringLiteral("/c9"), [held](const RecordedRequest &request) {
        QJsonObject renamed = held->last().toObject();
        renamed.insert(QStringLiteral("name"), bodyOf(request).value(QStringLiteral("name")));
        renamed.insert(QStringLiteral("revision"), 2);
        (*held)[held->size() - 1] = renamed;
        return StubResponse::data(renamed);
    });

    // Number and name are typed differently from what the server holds: "(480) 555-0109" against
    // +14805550109, and "Dee " with a trailing space against "Dee". Recognising the saved contact
    // has to allow for both, or the second press would post a duplicate.
    ContactDraft draft = ContactDraft::withNumber(QStringLiteral("(480) 555-0109"), QStringLiteral("Mobile"));
    draft.name = QStringLiteral("Dee ");
    // Carries what is known about this creation from one press to the next. Both calls must get
    // the same object; with a fresh one the second call could not tell a repeat from a new
    // contact.
    auto creation = std::make_shared<ContactCreation>();
    // The lost answer still reaches the caller as a network error, even in the rows where the
    // contact was in fact saved.
    QVERIFY(errorAs<NetworkError>(failureOf(m_store->createOnce(draft, creation))));
    if (editedBetween)
        draft.name = QStringLiteral("Dee Ray");
    const Contact contact = await(m_store->createOnce(draft, creation));
    QCOMPARE(contact.id, QStringLiteral("c9"));
    QCOMPARE(contact.name, editedBetween ? QStringLiteral("Dee Ray") : QStringLiteral("Dee"));
    QCOMPARE(server.requestsTo("POST", kContactsPath).size(), posts);
    QCOMPARE(server.requestsTo("PATCH", kContactsPath + QStringLiteral("/c9")).size(), patches);
    // The older contact plus one new one. This holds in each row and is the point of the test: a
    // lost answer leads neither to a duplicate nor to a missing contact.
    QCOMPARE(held->size(), 2);
    QTRY_COMPARE(visibleNames(*m_store).size(), 2);
}

void TestContactsStore::comingBackToTheAppRereadsLoadedContacts()
{
    // Not loaded yet: coming back reads nothing (the screens make the first load), so the one
    // read is the test's own.
    m_fixture->server.route("GET", kContactsPath, StubResponse::data(QJsonArray{}));
    // Goes inactive before active so that there is a real return to the application, not just a
    // repeat of the active state.
    m_store->followApplication(Qt::ApplicationInactive);
    m_store->followApplication(Qt::ApplicationActive);
    await(m_store->refresh());
    QCOMPARE(m_fixture->server.requestsTo("GET", kContactsPath).size(), 1);
    m_fixture->server.clearRequests();
    m_fixture->server.route("GET", kContactsPath,
                            StubResponse::data(QJsonArray{
                                contactJson(QStringLiteral("c1"), QStringLiteral("Ann"),
                                            storeNumbers(QStringLiteral("n1"), QStringLiteral("+14805550101")))}));
    m_store->followApplication(Qt::ApplicationInactive);
    m_store->followApplication(Qt::ApplicationActive);
    // Nothing here awaits a task: the store starts this read by itself, so the test has to keep
    // looking until the list arrives.
    QTRY_COMPARE(visibleNames(*m_store), QStringList{QStringLiteral("Ann")});
    QCOMPARE(m_fixture->server.requestsTo("GET", kContactsPath).size(), 1);
}

// Someone else changed the contact first: the store holds revision 3 and the server has 4. The
// refused rename must not show the typed name, and the server's contact from the refusal takes its
// place without another read.
void TestContactsStore::staleUpdateFoldsInTheServersContact()
{
    const QJsonObject ann = contactJson(QStringLiteral("c1"), QStringLiteral("Ann"),
                                        storeNumbers(QStringLiteral("n1"), QStringLiteral("+14805550101")), 3);
    load({ann});
    QJsonObject current = ann;
    current.insert(QStringLiteral("name"), QStringLiteral("Ann (changed)"));
    current.insert(QStringLiteral("revision"), 4);
    m_fixture->server.route(
        "PATCH", kContactsPath + QStringLiteral("/c1"),
        StubResponse::json(409,
                           QJsonObject{{QStringLiteral("error"),
                                        QJsonObject{{QStringLiteral("code"), QStringLiteral("stale_revision")},
                                                    {QStringLiteral("message"), QStringLiteral("Changed")},
                                                    {QStringLiteral("contact"), current}}}}));
    // A copy taken before the rename, so it still stands for the revision 3 the user was looking
    // at when the store moves on.
    const Contact mine = m_store->saved().first();
    // Caught by hand because the status matters too; the throwing macro checks only the type of
    // the exception.
    bool refused = false;
    try {
        await(m_store->rename(mine, QStringLiteral("Annie")));
    } catch (const APIError &error) {
        refused = error.status() == 409;
    }
    QVERIFY(refused);
    QCOMPARE(m_store->saved().first().name, QStringLiteral("Ann (changed)"));
    // Taking in the server's contact changes the list on show, so it counts like a refresh that
    // brought something new.
    QCOMPARE(m_store->version(), 1);
}

void TestContactsStore::renameOfAVanishedContactRefreshesFirst()
{
    load({contactJson(QStringLiteral("c1"), QStringLiteral("Ann"),
                      storeNumbers(QStringLiteral("n1"), QStringLiteral("+14805550101")))});
    m_fixture->server.route(
        "PATCH", kContactsPath + QStringLiteral("/c1"),
        StubResponse::json(
            404,
            QJsonObject{{QStringLiteral("error"), QJsonObject{{QStringLiteral("message"), QStringLiteral("Gone")}}}}));
    // The list the store should read after the 404. It is empty, which is how the contact leaves
    // the store.
    m_fixture->server.route("GET", kContactsPath, StubResponse::data(QJsonArray{}));
    const Contact mine = m_store->saved().first();
    // The list is read again before the exception reaches the caller. That is why the next check
    // needs no waiting: by then the contact is already gone.
    QVERIFY_THROWS_EXCEPTION(APIError, await(m_store->rename(mine, QStringLiteral("Annie"))));
    QVERIFY(m_store->saved().isEmpty());
    QCOMPARE(m_fixture->server.requestsTo("GET", kContactsPath).size(), 1);
}

void TestContactsStore::undoWithinTheWindowSendsNothing()
{
    // Two numbers, so that removing one leaves the contact visible with the other.
    load({contactJson(QStringLiteral("c1"), QStringLiteral("Ann"),
                      QJsonArray{numberJson(QStringLiteral("n1"), QStringLiteral("+14805550101")),
                                 numberJson(QStringLiteral("n2"), QStringLiteral("+14805550102"))})});
    const Contact ann = m_store->saved().first();
    m_store->scheduleRemoval(ContactRemoval::removingNumber(ann, ann.numbers[1]));
    // The removal is only laid over the visible list. The saved one keeps both numbers, which is
    // what makes an undo possible without asking the server.
    QCOMPARE(m_store->visibleContacts().first().numbers.size(), 1);
    QCOMPARE(m_store->saved().first().numbers.size(), 2);
    // Just short of the end: the window closes at 6, as theWindowEndsAndTheRequestGoes shows.
    m_clock->advance(5.9);
    QVERIFY(m_store->undoRemoval());
    // Goes well past the point where the window would have ended, so a timer left running after
    // the undo would fire here.
    m_clock->advance(10);
    // Gives a request sent by mistake time to arrive; checking the log at once could miss it.
    QVERIFY(requestsSettled());
    QVERIFY(m_fixture->server.requests().isEmpty());
    QCOMPARE(m_store->visibleContacts().first().numbers.size(), 2);
    // The removal was used up by the first undo, so a second one finds nothing and says so.
    QVERIFY(!m_store->undoRemoval());
}

void TestContactsStore::theWindowEndsAndTheRequestGoes()
{
    // Revision 5 is chosen to be recognisable in the query of the DELETE below.
    load({contactJson(QStringLiteral("c1"), QStringLiteral("Ann"),
                      storeNumbers(QStringLiteral("n1"), QStringLiteral("+14805550101")), 5),
          contactJson(QStringLiteral("c2"), QStringLiteral("Bob"),
                      storeNumbers(QStringLiteral("n2"), QStringLiteral("+14805550102")))});
    m_fixture->server.route("DELETE", kContactsPath + QStringLiteral("/c1"), StubResponse::data(QJsonValue::Null));
    m_fixture->server.route("GET", kContactsPath,
                            StubResponse::data(QJsonArray{
                                contactJson(QStringLiteral("c2"), QStringLiteral("Bob"),
                                            storeNumbers(QStringLiteral("n2"), QStringLiteral("+14805550102")))}));
    m_store->scheduleRemoval(ContactRemoval::deleting(m_store->saved().first()));
    // Hidden from the moment the removal is scheduled, long before anything is sent.
    QVERIFY(!m_store->contactWithID(QStringLiteral("c1")));
    m_clock->advance(6);
    QTRY_COMPARE(m_fixture->server.requestsTo("DELETE", kContactsPath + QStringLiteral("/c1")).size(), 1);
    QCOMPARE(m_fixture->server.requestsTo("DELETE", kContactsPath + QStringLiteral("/c1")).first().query,
             QStringLiteral("revision=5"));
    QTRY_VERIFY(m_store->sending().isEmpty());
    // Once the request has gone there is nothing left to take back, even though the undo worked
    // until the window ended.
    QVERIFY(!m_store->undoRemoval());
    QCOMPARE(m_store->saved().size(), 1);
    // A lower bound, because the background read that follows may or may not have counted a change
    // of its own by now.
    QVERIFY(m_store->version() >= 1);
}

void TestContactsStore::aSecondRemovalSendsTheFirstAtOnce()
{
    load({contactJson(QStringLiteral("c1"), QStringLiteral("Ann"),
                      storeNumbers(QStringLiteral("n1"), QStringLiteral("+14805550101"))),
          contactJson(QStringLiteral("c2"), QStringLiteral("Bob"),
                      storeNumbers(QStringLiteral("n2"), QStringLiteral("+14805550102")))});
    m_fixture->server.route("DELETE", kContactsPath + QStringLiteral("/c1"), StubResponse::data(QJsonValue::Null));
    m_fixture->server.route("DELETE", kContactsPath + QStringLiteral("/c2"), StubResponse::data(QJsonValue::Null));
    m_store->scheduleRemoval(ContactRemoval::deleting(m_store->saved()[0]));
    // Halfway through the first window. The first DELETE is then seen without moving the clock
    // again, so it was the second removal that sent it.
    m_clock->advance(3);
    m_store->scheduleRemoval(ContactRemoval::deleting(m_store->saved()[1]));
    QTRY_COMPARE(m_fixture->server.requestsTo("DELETE", kContactsPath + QStringLiteral("/c1")).size(), 1);
    // The second one has a full window of its own.
    m_clock->advance(5.9);
    QVERIFY(requestsSettled());
    QVERIFY(m_fixture->server.requestsTo("DELETE", kContactsPath + QStringLiteral("/c2")).isEmpty());
    // Brings the time since the second removal from 5.9 to 6, which ends its window. Counted from
    // the first removal the clock stands at 9, so the second was not tied to the first one's time.
    m_clock->advance(0.1);
    QTRY_COMPARE(m_fixture->server.requestsTo("DELETE", kContactsPath + QStringLiteral("/c2")).size(), 1);
}

// Moving a contact's only number to someone else, followed from the waiting view through the
// request to the answer. The two contacts have different revisions, 2 and 7, so a mix-up of source
// and target shows in the body.
void TestContactsStore::removalAnswersAreFoldedIn()
{
    const QJsonObject ann = contactJson(QStringLiteral("c1"), QStringLiteral("Ann"),
                                        storeNumbers(QStringLiteral("n1"), QStringLiteral("+14805550101")), 2);
    const QJsonObject bob = contactJson(QStringLiteral("c2"), QStringLiteral("Bob"),
                                        storeNumbers(QStringLiteral("n2"), QStringLiteral("+14805550102")), 7);
    load({ann, bob});
    // Hold the background refreshes to the list the server would now have.
    QJsonObject bobAfter = bob;
    bobAfter.insert(QStringLiteral("numbers"),
                    QJsonArray{numberJson(QStringLiteral("n2"), QStringLiteral("+14805550102")),
                               numberJson(QStringLiteral("n1"), QStringLiteral("+14805550101"))});
    bobAfter.insert(QStringLiteral("revision"), 8);
    // The delay keeps the background read from arriving before the answer to the move has been
    // checked, so the saved list comes from that answer.
    m_fixture->server.route("GET", kContactsPath, StubResponse::data(QJsonArray{bobAfter}).withDelay(200));
    m_fixture->server.route("POST", kContactsPath + QStringLiteral("/c1/numbers/n1/move"),
                            StubResponse::data(QJsonObject{{QStringLiteral("to"), bobAfter}}));
    const Contact a = m_store->saved()[0];
    const Contact b = m_store->saved()[1];
    m_store->scheduleRemoval(ContactRemoval::moving(a, a.numbers[0], b));
    // While waiting: the number shows after Bob's own, and Ann (its only number gone) is hidden.
    QCOMPARE(visibleNames(*m_store), QStringList{QStringLiteral("Bob")});
    QCOMPARE(m_store->visibleContacts().first().numbers.last().id, QStringLiteral("n1"));
    // Sends at once, without the clock, and returns true because a removal was waiting.
    QVERIFY(m_store->sendWaitingRemoval());
    QTRY_VERIFY(m_store->sending().isEmpty());
    const QJsonObject sent =
        bodyOf(m_fixture->server.requestsTo("POST", kContactsPath + QStringLiteral("/c1/numbers/n1/move")).first());
    // Compares the whole body. Both revisions are needed because the move changes both contacts,
    // and either could have been changed by someone else.
    QCOMPARE(sent,
             (QJsonObject{{QStringLiteral("revision"), 2},
                          {QStringLiteral("to_contact_id"), QStringLiteral("c2")},
                          {QStringLiteral("to_revision"), 7}}));
    // Answered without a source: Ann is forgotten at once, Bob is as answered.
    QCOMPARE(m_store->saved().size(), 1);
    QCOMPARE(m_store->saved().first().revision, 8);
}

// Kind 0 deletes the contact and kind 1 removes the second of its two numbers. The same answer
// leads to different words, "deleted" or "changed", depending on which was asked for.
void TestContactsStore::failedRemovalsAreExplained_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<StubResponse>("answer");
    QTest::addColumn<QString>("text");
    const QJsonObject stale{{QStringLiteral("error"),
                             QJsonObject{{QStringLiteral("code"), QStringLiteral("stale_revision")},
                                         {QStringLiteral("message"), QStringLiteral("x")}}}};
    // One body used with two statuses. It carries a field error, so the rows can show when that
    // text is used and when the status matters more.
    const QJsonObject gone{
        {QStringLiteral("error"),
         QJsonObject{{QStringLiteral("message"), QStringLiteral("x")},
                     {QStringLiteral("fields"),
                      QJsonArray{QJsonObject{{QStringLiteral("path"), QStringLiteral("id")},
                                             {QStringLiteral("message"), QStringLiteral("field")}}}}}}};
    QTest::newRow("delete, stale")
        << 0 << StubResponse::json(409, stale)
        << QStringLiteral("Ann changed after you chose this, so nothing was deleted. Review it, then try again.");
    QTest::newRow("one of two numbers, stale")
        << 1 << StubResponse::json(409, stale)
        << QStringLiteral("Ann changed after you chose this, so nothing was changed. Review it, then try again.");
    // The stale code decides over the status: a 404 with this code means that the contact changed,
    // not that it is gone.
    QTest::newRow("stale with 404")
        << 1 << StubResponse::json(404, stale)
        << QStringLiteral("Ann changed after you chose this, so nothing was changed. Review it, then try again.");
    // For a delete, a plain 404 means the aim was already reached, and that is said in place of
    // the field's text. The same body with 422 gives the field's message.
    QTest::newRow("404 with field errors")
        << 0 << StubResponse::json(404, gone) << QStringLiteral("Ann was already deleted.");
    QTest::newRow("field error") << 0 << StubResponse::json(422, gone) << QStringLiteral("field");
    // With no answer the server may or may not have acted, so the text claims neither and points
    // to the list, which has been read again.
    QTest::newRow("connection dropped") << 1 << StubResponse::dropped()
                                        << QStringLiteral(
                                               "The connection dropped before the server answered, so we can’t say "
                                               "whether Ann was changed. The list shows what’s saved now.");
}

void TestContactsStore::failedRemovalsAreExplained()
{
    QFETCH(int, kind);
    QFETCH(StubResponse, answer);
    QFETCH(QString, text);
    load({contactJson(QStringLiteral("c1"), QStringLiteral("Ann"),
                      QJsonArray{numberJson(QStringLiteral("n1"), QStringLiteral("+14805550101")),
                                 numberJson(QStringLiteral("n2"), QStringLiteral("+14805550102"))})});
    // Both paths get the row's answer, as the kind decides which one is called.
    m_fixture->server.route("DELETE", kContactsPath + QStringLiteral("/c1"), answer);
    m_fixture->server.route("DELETE", kContactsPath + QStringLiteral("/c1/numbers/n2"), answer);
    const Contact ann = m_store->saved().first();
    QStringList reports;
    m_store->scheduleRemoval(kind == 0 ? ContactRemoval::deleting(ann)
                                       : ContactRemoval::removingNumber(ann, ann.numbers[1]),
                             [&reports](const QString &report) { reports << report; });
    m_clock->advance(6);
    // The report is the last step, so once it has arrived the checks below can look at the store
    // without waiting.
    QTRY_COMPARE(reports.size(), 1);
    QCOMPARE(reports.first(), text);
    // The list was read again before the report, and the item shows again.
    QCOMPARE(m_fixture->server.requestsTo("GET", kContactsPath).size(), 1);
    QVERIFY(m_store->sending().isEmpty());
    // A failed removal brings back what it had hidden, here the contact with both numbers.
    QCOMPARE(m_store->visibleContacts().first().numbers.size(), 2);
}

void TestContactsStore::overlappingSendsEachStayHiddenUntilAnswered()
{
    load({contactJson(QStringLiteral("c1"), QStringLiteral("Ann"),
                      storeNumbers(QStringLiteral("n1"), QStringLiteral("+14805550101"))),
          contactJson(QStringLiteral("c2"), QStringLiteral("Bob"),
                      storeNumbers(QStringLiteral("n2"), QStringLiteral("+14805550102"))),
          contactJson(QStringLiteral("c3"), QStringLiteral("Cy"),
                      storeNumbers(QStringLiteral("n3"), QStringLiteral("+14805550103")))});
    // Held back for two seconds so that it stays out of the way. If this empty list got in, Cy
    // would vanish as well and the checks would no longer show what the two deletes do by
    // themselves.
    m_fixture->server.route("GET", kContactsPath, StubResponse::data(QJsonArray{}).withDelay(2000));
    m_fixture->server.route("DELETE", kContactsPath + QStringLiteral("/c1"),
                            StubResponse::data(QJsonValue::Null).withDelay(100));
    m_fixture->server.route("DELETE", kContactsPath + QStringLiteral("/c2"),
                            StubResponse::data(QJsonValue::Null).withDelay(600));
    m_store->scheduleRemoval(ContactRemoval::deleting(m_store->saved()[0]));
    // Scheduling Bob sends Ann's removal right away, and the call after it sends Bob's. Both are
    // then under way together, with answers due after 100 and 600 ms.
    m_store->scheduleRemoval(ContactRemoval::deleting(m_store->saved()[1]));
    m_store->sendWaitingRemoval();
    QCOMPARE(m_store->sending().size(), 2);
    // The first answer arrives; Bob's delete is still under way and Bob stays hidden.
    QTRY_COMPARE(m_store->sending().size(), 1);
    QCOMPARE(visibleNames(*m_store), QStringList{QStringLiteral("Cy")});
    QTRY_VERIFY(m_store->sending().isEmpty());
    // With both answered nothing hides them any more, yet they stay away: a successful delete also
    // takes the contact out of the saved list.
    QCOMPARE(visibleNames(*m_store), QStringList{QStringLiteral("Cy")});
}

// A flush has to cover the answer and not only the sending, since signing out straight afterwards
// would cut off a request still under way. The answer is delayed by 100 ms, and the checks after
// the await do not wait any further.
void TestContactsStore::aFlushSendsTheWaitingRemovalBeforeSignOut()
{
    load({contactJson(QStringLiteral("c1"), QStringLiteral("Ann"),
                      storeNumbers(QStringLiteral("n1"), QStringLiteral("+14805550101")))});
    m_fixture->server.route("DELETE", kContactsPath + QStringLiteral("/c1"),
                            StubResponse::data(QJsonValue::Null).withDelay(100));
    // The server's list no longer holds Ann once she is deleted (the store reads it again after
    // the delete, and may do so before the flush returns).
    m_fixture->server.route("GET", kContactsPath, StubResponse::data(QJsonArray{}));
    m_store->scheduleRemoval(ContactRemoval::deleting(m_store->saved()[0]));
    await(m_store->flushRemovals());
    QCOMPARE(m_fixture->server.requestsTo("DELETE", kContactsPath + QStringLiteral("/c1")).size(), 1);
    QVERIFY(m_store->sending().isEmpty());
    QVERIFY(m_store->saved().isEmpty());
}

void TestContactsStore::aWindowEndingAfterSignOutSendsNothing()
{
    load({contactJson(QStringLiteral("c1"), QStringLiteral("Ann"),
                      storeNumbers(QStringLiteral("n1"), QStringLiteral("+14805550101")))});
    bool reported = false;
    // The report notes whether it was called at all. After signing out there is no one to tell, so
    // the removal has to end without a word as well as without a request.
    m_store->scheduleRemoval(ContactRemoval::deleting(m_store->saved()[0]),
                             [&reported](const QString &) { reported = true; });
    // Ends the session inside the window; the clock is advanced only afterwards, so a timer that
    // survived the sign-out would fire into a store without a user.
    m_fixture->session->end();
    m_clock->advance(6);
    QVERIFY(requestsSettled());
    QVERIFY(m_fixture->server.requestsTo("DELETE", kContactsPath + QStringLiteral("/c1")).isEmpty());
    QVERIFY(!reported);
    QVERIFY(m_store->sending().isEmpty());
}

void TestContactsStore::anotherSignInStartsAfresh()
{
    // The application makes its store once, before anyone signs in again: after signing out
    // and in, the store forgets the list before and loads for the new sign-in.
    load({contactJson(QStringLiteral("c1"), QStringLiteral("Ann"),
                      storeNumbers(QStringLiteral("n1"), QStringLiteral("+14805550101")))});
    // A slow answer, so that this read is still open when the session ends.
    m_fixture->server.route("GET", kContactsPath, StubResponse::data(QJsonArray{}).withDelay(200));
    QCoro::Task<> overtaken = m_store->refresh();
    // The checks that follow do not wait: contacts, directory and loaded state are dropped as part
    // of the sign-out itself.
    m_fixture->session->end();
    QVERIFY(!m_store->loaded());
    QVERIFY(m_store->saved().isEmpty());
    QVERIFY(!m_store->coworkers());
    // The same store goes on under the second sign-in. It is not built anew, so whatever it failed
    // to forget would show up in the list below.
    m_fixture->signIn(QStringLiteral("tok2"));
    m_fixture->server.route("GET", kContactsPath,
                            StubResponse::data(QJsonArray{
                                contactJson(QStringLiteral("c2"), QStringLiteral("Bo"),
                                            storeNumbers(QStringLiteral("n2"), QStringLiteral("+14805550102")))}));
    await(m_store->refresh());
    QVERIFY(m_store->loaded());
    QCOMPARE(m_store->saved().size(), 1);
    QCOMPARE(m_store->saved().constFirst().id, QStringLiteral("c2"));
    // The answer of the earlier sign-in, arriving late, changes nothing.
    await(std::move(overtaken));
    QCOMPARE(m_store->saved().constFirst().id, QStringLiteral("c2"));
}

void TestContactsStore::dialerMatchesReadTheVisibleContacts()
{
    Contact ada;
    ada.id = QStringLiteral("c1");
    ada.name = QStringLiteral("Ada Quill");
    ada.numbers = {
        {QStringLiteral("n1"), QStringLiteral("+14805550111"), QStringLiteral("external"), QStringLiteral("Mobile"),
         std::nullopt},
        {QStringLiteral("n2"), QStringLiteral("*97"), QStringLiteral("short_code"), std::nullopt, std::nullopt}};
    // Puts the list in directly, with no request, as this test is only about what the dialer reads
    // from the store.
    m_store->setSaved({ada});
    // One candidate out of two numbers: the short code is not offered for dialing.
    QCOMPARE(m_store->dialerCandidates().size(), 1);
    DialerListsStore lists;
    // The lists read from the store while attached to it. They are declared after it is made and
    // go at the end of this function, before cleanup destroys the store.
    lists.attach(m_store.get(), nullptr);
    // Part of the name in lower case is enough to find the contact, and the entry carries its
    // dialable number.
    QList<Dialer::Entry> found = lists.matches(QStringLiteral("quill"), 6);
    QCOMPARE(found.size(), 1);
    QCOMPARE(found.constFirst().number, QStringLiteral("+14805550111"));
    QCOMPARE(found.constFirst().source, std::optional(QStringLiteral("Shared · mobile")));
    // A contact inside its undo window is gone from the matches too.
    m_store->scheduleRemoval(ContactRemoval::deleting(ada));
    QVERIFY(lists.matches(QStringLiteral("quill"), 6).isEmpty());
    // True shows that the removal was still waiting, so the match was already gone during the
    // window and not because of a sent request.
    QVERIFY(m_store->undoRemoval());
}

OSTRANE_TEST_MAIN(TestContactsStore)
#include "tst_ContactsStore.moc"
