/*
 * Drives VoicemailStore through real requests to a stub server: a test sets the routes, loads the
 * store through a signed-in session, acts on it, then compares what the store holds with the
 * requests the server recorded. Two kinds of time are at work. The undo window runs on a
 * ManualScheduler and passes only when a test advances it, while requests and their answers take
 * real time and have to be awaited or polled for. A check that nothing was sent therefore comes
 * after requestsSettled(), or a late request would be missed.
 */
#include "foundation/session/QuorvelSession.h"
#include "support/Await.h"
#include "support/RequestsSettled.h"
#include "support/TestRegistry.h"
#include "support/VoicemailJson.h"
#include "support/calling/ManualScheduler.h"
#include "support/session/SessionFixture.h"
#include "voicemail/store/VoicemailStore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using namespace ostrane;
using namespace ostrane::test;

namespace {

const QString kStoreMessages = u"tenants/t1/voicemail-messages"_qs;
const QString kStoreInboxes = u"tenants/t1/voicemail-inboxes"_qs;
const QString kStoreAccount = u"tenants/t1"_qs;

// The ids go into the path as they are, without percent-encoding, so this suits only ids that need
// none. The test with the box "b/1" writes its encoded path out instead.
QString storeMessagePath(const QString &box, const QString &id)
{
    return u"tenants/t1/voicemail-boxes/"_qs + box + u"/messages/"_qs + id;
}

// Keeps the order of the messages, so comparing the result checks the order as well as which
// messages are there.
QStringList storeIds(const QList<Voicemail> &messages)
{
    QStringList ids;
    for (const Voicemail &message : messages)
        ids.append(message.id);
    return ids;
}

/// What the store asked to show as toasts.
struct StoreNotices {
    struct Shown {
        QString text;
        bool isError = false;
        // What the toast's undo button would run; the tests call it directly.
        std::function<QCoro::Task<>()> undo;
    };
    QList<Shown> shown;
    // The returned function keeps a pointer to this object, so the object must stay alive and in
    // place for as long as the store may still report something.
    VoicemailStore::Notice notice()
    {
        return [this](const QString &text, bool isError, std::function<QCoro::Task<>()> undo) {
            shown.append({text, isError, std::move(undo)});
        };
    }
};

} // namespace

/// The voicemail store against the stand-in: loading messages, inboxes and the company's zone,
/// the order and labels it shows, marking (optimistic, undone on failure) and deleting with its
/// undo window on a manual clock.
class TestVoicemailStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void loadsMessagesInboxesAndZone();
    void aFailedListKeepsWhatWasHeld_data();
    void aFailedListKeepsWhatWasHeld();
    void companyZone_data();
    void companyZone();
    void nobodySignedInLoadsNothing();
    void newestFirstByTheInstant();
    void inboxFilterAndLabels();
    void markingIsOptimistic_data();
    void markingIsOptimistic();
    void aFailedMarkIsUndone();
    void undoInsideTheWindowSendsNothing();
    void theWindowEndsAndTheDeleteGoes();
    void undoRefusedOnceSent();
    void aFailedDeleteComesBack();
    void leavingSendsWaitingDeletesAtOnce();
    void theDeleteGoesToTheAccountItWasMadeIn();

private:
    // Both helpers need the fixture that init() made; load() is serve() followed by a load that
    // has to succeed.
    void serve(const QJsonArray &messages, const QJsonArray &inboxes);
    void load(const QJsonArray &messages, const QJsonArray &inboxes = {});
    StubApiServer &server() { return m_fixture->server; }

    std::unique_ptr<SessionFixture> m_fixture;
    std::shared_ptr<ManualScheduler> m_clock;
    std::unique_ptr<VoicemailStore> m_store;
};

// Runs before each test and each data row, so every one starts with a fresh server, session, clock
// and store.
void TestVoicemailStore::init()
{
    m_fixture = std::make_unique<SessionFixture>(true);
    m_fixture->signIn(u"tok"_qs);
    // A failure here makes Qt Test skip the test itself, which would otherwise go on without a
    // signed-in user.
    QVERIFY(m_fixture->session->user());
    // Shared with the store, so that advancing m_clock in a test moves the store's own undo
    // window.
    m_clock = std::make_shared<ManualScheduler>();
    m_store = std::make_unique<VoicemailStore>(m_clock);
    // Every load also asks for the account, so its route is set for all tests. America/Phoenix is
    // the zone that the tests of a kept zone expect to find again.
    server().route("GET", kStoreAccount,
                   StubResponse::data(QJsonObject{{u"name"_qs, u"Acme"_qs}, {u"timezone"_qs, u"America/Phoenix"_qs}}));
}

void TestVoicemailStore::cleanup()
{
    // The store goes first, while the clock and the session it worked with still exist.
    m_store.reset();
    m_clock.reset();
    m_fixture.reset();
}

// Only sets the routes and sends nothing; the answers are used by the next load of the store.
void TestVoicemailStore::serve(const QJsonArray &messages, const QJsonArray &inboxes)
{
    server().route("GET", kStoreMessages, StubResponse::data(messages));
    server().route("GET", kStoreInboxes, StubResponse::data(inboxes));
}

// Brings the store to a known state. A failed check in here returns from this helper only: the
// test is marked as failed, but its remaining lines still run.
void TestVoicemailStore::load(const QJsonArray &messages, const QJsonArray &inboxes)
{
    serve(messages, inboxes);
    await(m_store->load(m_fixture->session.get()));
    QVERIFY2(!m_store->error(), qPrintable(m_store->errorText()));
    // Forgets the requests of the load itself, so that later counts cover only what the test did.
    server().clearRequests();
}

void TestVoicemailStore::loadsMessagesInboxesAndZone()
{
    // Has to be watching before the load starts, or the first change would be missed.
    QSignalSpy loading(m_store.get(), &VoicemailStore::loadingChanged);
    serve({voicemailJson(u"m1"_qs, u"b1"_qs, u"2030-01-01T10:00:00Z"_qs)},
          {inboxJson(u"b1"_qs, u"Ann"_qs, true), inboxJson(u"b2"_qs, u"Sales"_qs, false)});
    await(m_store->load(m_fixture->session.get()));
    QVERIFY2(!m_store->error(), qPrintable(m_store->errorText()));
    QCOMPARE(storeIds(m_store->messages()), QStringList{u"m1"_qs});
    QCOMPARE(m_store->inboxes().size(), 2);
    QCOMPARE(m_store->zone().id(), QByteArray("America/Phoenix"));
    QVERIFY(!m_store->error());
    QVERIFY(!m_store->loading());
    // One change when loading starts and one when it ends. The final value alone would not show
    // that it was ever on.
    QCOMPARE(loading.size(), 2);
    // A business account asks for the open messages; the list goes by the whole path.
    const auto listed = server().requestsTo("GET", kStoreMessages);
    QCOMPARE(listed.size(), 1);
    QCOMPARE(listed.first().query, u"scope=open"_qs);
    QCOMPARE(server().requestsTo("GET", kStoreInboxes).size(), 1);
}

// The two lists fail in turn, since the store has to treat them as one unit whichever of them is
// lost.
void TestVoicemailStore::aFailedListKeepsWhatWasHeld_data()
{
    QTest::addColumn<QString>("failing");
    QTest::newRow("messages") << kStoreMessages;
    QTest::newRow("inboxes") << kStoreInboxes;
}

void TestVoicemailStore::aFailedListKeepsWhatWasHeld()
{
    QFETCH(QString, failing);
    load({voicemailJson(u"m1"_qs, u"b1"_qs, u"2030-01-01T10:00:00Z"_qs)}, {inboxJson(u"b1"_qs, u"Ann"_qs, true)});
    // The other list arrives, and is dropped with the failed one.
    const StubResponse failure =
        StubResponse::json(500, QJsonObject{{u"detail"_qs, u"The voicemail service is down."_qs}});
    // The list that does not fail brings something new, m2 here or a second inbox below, so that
    // taking it over by mistake would be seen.
    server().route("GET", kStoreMessages,
                   failing == kStoreMessages
                       ? failure
                       : StubResponse::data(QJsonArray{voicemailJson(u"m2"_qs, u"b1"_qs, u"2030-01-01T11:00:00Z"_qs)}));
    server().route("GET", kStoreInboxes,
                   failing == kStoreInboxes ? failure
                                            : StubResponse::data(QJsonArray{inboxJson(u"b1"_qs, u"Ann"_qs, true),
                                                                            inboxJson(u"b2"_qs, u"Sales"_qs, false)}));
    await(m_store->load(m_fixture->session.get()));
    // In the "inboxes" row the server did deliver m2, yet m1 must stay: messages and inboxes are
    // replaced together or not at all.
    QCOMPARE(storeIds(m_store->messages()), QStringList{u"m1"_qs});
    // In the "messages" row two inboxes were delivered, and still only the one from the first load
    // is held.
    QCOMPARE(m_store->inboxes().size(), 1);
    QVERIFY(m_store->error());
    QVERIFY(!m_store->error()->isEmpty());
    QVERIFY(!m_store->loading());
    // The next good load clears the error.
    load({voicemailJson(u"m2"_qs, u"b1"_qs, u"2030-01-01T11:00:00Z"_qs)}, {inboxJson(u"b1"_qs, u"Ann"_qs, true)});
    QCOMPARE(storeIds(m_store->messages()), QStringList{u"m2"_qs});
}

// Each row is the account's answer to a second load, after a first one has set America/Phoenix. A
// zone id that does not exist falls back to the computer's zone, while an answer without settings
// changes nothing.
void TestVoicemailStore::companyZone_data()
{
    QTest::addColumn<QJsonValue>("settings");
    QTest::addColumn<QByteArray>("zone");
    QTest::newRow("known") << QJsonValue(QJsonObject{{u"name"_qs, u"Acme"_qs}, {u"timezone"_qs, u"Europe/Paris"_qs}})
                           << QByteArray("Europe/Paris");
    QTest::newRow("unknown: the computer's")
        << QJsonValue(QJsonObject{{u"name"_qs, u"Acme"_qs}, {u"timezone"_qs, u"Mars/Olympus"_qs}})
        << QTimeZone::systemTimeZoneId();
    QTest::newRow("null: kept") << QJsonValue() << QByteArray("America/Phoenix");
    // The text "fail" is only a mark for the test, which turns it into a 500 answer and never
    // sends it as settings.
    QTest::newRow("failed: kept") << QJsonValue(u"fail"_qs) << QByteArray("America/Phoenix");
}

void TestVoicemailStore::companyZone()
{
    QFETCH(QJsonValue, settings);
    QFETCH(QByteArray, zone);
    // Sets the zone first, so that "kept" can be told apart from a zone that was never set.
    load({});
    QCOMPARE(m_store->zone().id(), QByteArray("America/Phoenix"));
    server().route("GET", kStoreAccount,
                   settings == QJsonValue(u"fail"_qs) ? StubResponse::json(500, QJsonObject{})
                                                      : StubResponse::data(settings));
    await(m_store->load(m_fixture->session.get()));
    QCOMPARE(m_store->zone().id(), zone);
    // Holds for the failed row too: losing the zone is not an error of the load, unlike losing one
    // of the lists.
    QVERIFY(!m_store->error());
}

void TestVoicemailStore::nobodySignedInLoadsNothing()
{
    // A session of its own that never signs in, with its keychain in memory so that no stored
    // login can be picked up.
    QuorvelSession nobody(QuorvelSession::Options{.allowLocalHTTP = true, .inMemory = true},
                          std::make_shared<MemoryKeychain>(), m_fixture->clock);
    QSignalSpy loading(m_store.get(), &VoicemailStore::loadingChanged);
    await(m_store->load(&nobody));
    // The load returns before it even switches loading on, so a view would not flicker.
    QCOMPARE(loading.size(), 0);
    QVERIFY(m_store->messages().isEmpty());
    QVERIFY(server().requestsTo("GET", kStoreMessages).isEmpty());
    // Without a session, marking and deleting do nothing.
    Voicemail message;
    message.id = u"m1"_qs;
    message.voicemail_box_id = u"b1"_qs;
    // The store has no session from an earlier load here, as the only load was given one without a
    // user.
    m_store->deleteMessage(message);
    QVERIFY(m_store->deleting().isEmpty());
}

void TestVoicemailStore::newestFirstByTheInstant()
{
    // m2's text sorts first, but it is the earlier instant; m3 and m4 share a time and keep
    // the server's order; m5 cannot be read and goes last.
    load({voicemailJson(u"m1"_qs, u"b1"_qs, u"2030-01-01T08:30:00Z"_qs),
          voicemailJson(u"m2"_qs, u"b1"_qs, u"2030-01-01T09:00:00+02:00"_qs),
          voicemailJson(u"m5"_qs, u"b1"_qs, u"yesterday"_qs),
          voicemailJson(u"m3"_qs, u"b1"_qs, u"2030-01-01T06:00:00Z"_qs),
          voicemailJson(u"m4"_qs, u"b1"_qs, u"2030-01-01T06:00:00.000Z"_qs)});
    // In UTC m1 is at 08:30, m2 at 07:00, and m3 and m4 both at 06:00, since the fraction .000
    // makes no difference. Comparing the texts would put m2, written as 09:00, ahead of m1.
    QCOMPARE(storeIds(m_store->visibleMessages()), (QStringList{u"m1"_qs, u"m2"_qs, u"m3"_qs, u"m4"_qs, u"m5"_qs}));
}

// A label is there to tell inboxes apart, so it is left out where it would add nothing: for the
// user's own inbox, for an unknown one, and once a single inbox is chosen.
void TestVoicemailStore::inboxFilterAndLabels()
{
    load({voicemailJson(u"m1"_qs, u"b1"_qs, u"2030-01-01T10:00:00Z"_qs),
          voicemailJson(u"m2"_qs, u"b2"_qs, u"2030-01-01T09:00:00Z"_qs),
          voicemailJson(u"m3"_qs, u"gone"_qs, u"2030-01-01T08:00:00Z"_qs)},
         {inboxJson(u"b1"_qs, u"Ann"_qs, true), inboxJson(u"b2"_qs, u"Sales"_qs, false)});
    // A copy, so its messages can still be asked about after the filter has taken some of them out
    // of the visible list.
    const QList<Voicemail> all = m_store->visibleMessages();
    QCOMPARE(storeIds(all), (QStringList{u"m1"_qs, u"m2"_qs, u"m3"_qs}));
    QCOMPARE(m_store->inboxLabel(all[0]), std::nullopt); // the user's own
    QCOMPARE(m_store->inboxLabel(all[1]), std::optional(u"Sales"_qs));
    QCOMPARE(m_store->inboxLabel(all[2]), std::nullopt); // no such inbox
    m_store->setInbox(u"b2"_qs);
    QCOMPARE(storeIds(m_store->visibleMessages()), QStringList{u"m2"_qs});
    // The same message was labelled "Sales" a moment ago; only the chosen inbox has changed.
    QCOMPARE(m_store->inboxLabel(all[1]), std::nullopt); // an inbox is chosen
    // A reload keeps the choice, also when that inbox went.
    load({voicemailJson(u"m1"_qs, u"b1"_qs, u"2030-01-01T10:00:00Z"_qs)}, {inboxJson(u"b1"_qs, u"Ann"_qs, true)});
    QCOMPARE(m_store->inbox(), u"b2"_qs);
    QVERIFY(m_store->visibleMessages().isEmpty());
    // The filter has to be lifted first: with b2 still chosen the visible list is empty and
    // first() would have nothing to return.
    m_store->setInbox(QString());
    QCOMPARE(m_store->inboxLabel(m_store->visibleMessages().first()), std::nullopt); // one inbox
}

// Heard is sent as "saved", not as "heard", and marking a message as new again sends "new".
void TestVoicemailStore::markingIsOptimistic_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("heard");
    QTest::addColumn<QString>("sent");
    QTest::newRow("heard") << u"new"_qs << true << u"saved"_qs;
    QTest::newRow("new again") << u"saved"_qs << false << u"new"_qs;
}

void TestVoicemailStore::markingIsOptimistic()
{
    QFETCH(QString, status);
    QFETCH(bool, heard);
    QFETCH(QString, sent);
    load({voicemailJson(u"m1"_qs, u"b1"_qs, u"2030-01-01T10:00:00Z"_qs, status)});
    QJsonObject answer = voicemailJson(u"m1"_qs, u"b1"_qs, u"2030-01-01T10:00:00Z"_qs, sent);
    // The name is put only into the server's answer, so finding it in the store later shows that
    // the answer was taken over and not just the guessed status.
    answer.insert(u"heard_by_name"_qs, u"Bo"_qs);
    // The delay keeps the answer away while the optimistic status is checked.
    server().route("PATCH", u"tenants/t1/voicemail-boxes/b1/messages/m1"_qs, StubResponse::data(answer).withDelay(100));
    // Not awaited yet. A QCoro task starts running at the call and goes on to its first
    // suspension, so the new status must already be set when mark() returns.
    auto marking = m_store->mark(m_store->messages().first(), heard);
    // Shown at once, before the server answers.
    QCOMPARE(m_store->messages().first().status, sent);
    await(std::move(marking));
    const auto patches = server().requestsTo("PATCH", u"tenants/t1/voicemail-boxes/b1/messages/m1"_qs);
    QCOMPARE(patches.size(), 1);
    // Compares the whole body: the status is the only field sent, so nothing else of the message
    // can be overwritten.
    QCOMPARE(QJsonDocument::fromJson(patches.first().body).object(), (QJsonObject{{u"status"_qs, sent}}));
    QCOMPARE(m_store->messages().first().heard_by_name, std::optional(u"Bo"_qs)); // the answer is kept
}

void TestVoicemailStore::aFailedMarkIsUndone()
{
    load({voicemailJson(u"m1"_qs, u"b1"_qs, u"2030-01-01T10:00:00Z"_qs)});
    server().route("PATCH", u"tenants/t1/voicemail-boxes/b1/messages/m1"_qs,
                   StubResponse::json(404, QJsonObject{{u"detail"_qs, u"Not found"_qs}}));
    StoreNotices notices;
    await(m_store->mark(m_store->messages().first(), true, notices.notice()));
    // The optimistic change had made this "saved"; the failure puts back the status held before.
    QCOMPARE(m_store->messages().first().status, u"new"_qs);
    QCOMPARE(notices.shown.size(), 1);
    QVERIFY(notices.shown.first().isError);
    // Only the opening is fixed here, as the reason for the failure follows it.
    QVERIFY2(notices.shown.first().text.startsWith(u"Couldn’t mark the message as heard. "_qs),
             qPrintable(notices.shown.first().text));
}

void TestVoicemailStore::undoInsideTheWindowSendsNothing()
{
    load({voicemailJson(u"m1"_qs, u"b1"_qs, u"2030-01-01T10:00:00Z"_qs),
          voicemailJson(u"m2"_qs, u"b1"_qs, u"2030-01-01T09:00:00Z"_qs)});
    StoreNotices notices;
    // The message leaves messages() at once and its id waits in deleting(), although no request
    // has gone out.
    m_store->deleteMessage(m_store->messages().first(), notices.notice());
    QCOMPARE(storeIds(m_store->messages()), QStringList{u"m2"_qs});
    QCOMPARE(m_store->deleting(), QStringList{u"m1"_qs});
    QCOMPARE(notices.shown.size(), 1);
    QCOMPARE(notices.shown.first().text, u"Voicemail from Ann Lee deleted."_qs);
    QVERIFY(!notices.shown.first().isError);
    // Just inside the window of six seconds, so the undo must still work.
    m_clock->advance(5.9);
    await(notices.shown.first().undo());
    // Back in its place by date, after being appended.
    QCOMPARE(storeIds(m_store->visibleMessages()), (QStringList{u"m1"_qs, u"m2"_qs}));
    // No longer waiting, so nothing is left for the end of the window to send.
    QVERIFY(m_store->deleting().isEmpty());
    // 5.9 + 10 is well past the six seconds, so a timer that the undo had left running would fire
    // here.
    m_clock->advance(10);
    QVERIFY(requestsSettled());
    QVERIFY(server().requestsTo("DELETE", storeMessagePath(u"b1"_qs, u"m1"_qs)).isEmpty());
    // A second undo does nothing.
    QVERIFY(!m_store->undoDelete(u"m1"_qs));
    // Still two messages: the refused second undo did not put m1 in twice.
    QCOMPARE(m_store->messages().size(), 2);
}

void TestVoicemailStore::theWindowEndsAndTheDeleteGoes()
{
    load({voicemailJson(u"m1"_qs, u"b1"_qs, u"2030-01-01T10:00:00Z"_qs)});
    server().route("DELETE", storeMessagePath(u"b1"_qs, u"m1"_qs), StubResponse::data(QJsonValue()));
    // Called without a notice function, which is optional: the delete runs its course with nobody
    // to tell.
    m_store->deleteMessage(m_store->messages().first());
    m_clock->advance(5.9);
    // Gives a request sent too early the time to reach the server before its absence is checked.
    QVERIFY(requestsSettled());
    QVERIFY(server().requestsTo("DELETE", storeMessagePath(u"b1"_qs, u"m1"_qs)).isEmpty());
    // 5.9 + 0.1 reaches six seconds, and the end of the window itself sends the delete.
    m_clock->advance(0.1);
    // Polled, because the manual clock only starts the request and its arrival takes real time.
    QTRY_COMPARE(server().requestsTo("DELETE", storeMessagePath(u"b1"_qs, u"m1"_qs)).size(), 1);
    QVERIFY(m_store->deleting().isEmpty());
    QVERIFY(m_store->messages().isEmpty());
}

void TestVoicemailStore::undoRefusedOnceSent()
{
    load({voicemailJson(u"m1"_qs, u"b1"_qs, u"2030-01-01T10:00:00Z"_qs)});
    // The deletion is under way when the undo comes, and then fails: the message comes back
    // once, not twice.
    server().route("DELETE", storeMessagePath(u"b1"_qs, u"m1"_qs),
                   StubResponse::json(500, QJsonObject{}).withDelay(200));
    StoreNotices notices;
    m_store->deleteMessage(m_store->messages().first(), notices.notice());
    m_clock->advance(6);
    // Waits until the server has the request while its delayed answer is still out, which is the
    // state this test is about.
    QTRY_COMPARE(server().requestsTo("DELETE", storeMessagePath(u"b1"_qs, u"m1"_qs)).size(), 1);
    // Once the delete is sent the undo must do nothing, since bringing the message back could show
    // one that the server is removing.
    await(notices.shown.first().undo());
    QVERIFY(m_store->messages().isEmpty());
    // Now the delayed 500 arrives, and it is the failure, not the undo, that returns the message.
    QTRY_COMPARE(m_store->messages().size(), 1);
    QVERIFY(requestsSettled());
    // Checked again once everything is quiet, because a second copy could come later than the
    // first.
    QCOMPARE(m_store->messages().size(), 1);
}

void TestVoicemailStore::aFailedDeleteComesBack()
{
    load({voicemailJson(u"m1"_qs, u"b1"_qs, u"2030-01-01T10:00:00Z"_qs)});
    server().route("DELETE", storeMessagePath(u"b1"_qs, u"m1"_qs),
                   StubResponse::json(500, QJsonObject{{u"detail"_qs, u"Try later."_qs}}));
    StoreNotices notices;
    m_store->deleteMessage(m_store->messages().first(), notices.notice());
    m_clock->advance(6);
    // The first notice is the deletion with its undo; the second reports the failure after the
    // window has ended.
    QTRY_COMPARE(notices.shown.size(), 2);
    QVERIFY(notices.shown.last().isError);
    QVERIFY2(notices.shown.last().text.startsWith(u"Couldn’t delete the message. "_qs),
             qPrintable(notices.shown.last().text));
    // The message was already gone from the list, so the failed delete has to put it back or the
    // user would lose sight of it until the next load.
    QCOMPARE(storeIds(m_store->messages()), QStringList{u"m1"_qs});
    QVERIFY(m_store->deleting().isEmpty());
}

void TestVoicemailStore::leavingSendsWaitingDeletesAtOnce()
{
    load({voicemailJson(u"m1"_qs, u"b1"_qs, u"2030-01-01T10:00:00Z"_qs),
          voicemailJson(u"m2"_qs, u"b2"_qs, u"2030-01-01T09:00:00Z"_qs)});
    server().route("DELETE", storeMessagePath(u"b1"_qs, u"m1"_qs), StubResponse::data(QJsonValue()));
    // One delete succeeds and one fails, so that a single run covers both outcomes of leaving.
    server().route("DELETE", storeMessagePath(u"b2"_qs, u"m2"_qs), StubResponse::json(500, QJsonObject{}));
    StoreNotices notices;
    m_store->deleteMessage(m_store->messages().at(0), notices.notice());
    // Index 0 again: the first delete took m1 out of the list, so m2 has moved up.
    m_store->deleteMessage(m_store->messages().at(0), notices.notice());
    // The clock has not moved, so both requests go out because of this call and not because a
    // window ended.
    m_store->sendWaitingDeletes();
    QVERIFY(m_store->deleting().isEmpty());
    QTRY_COMPARE(server().requestsTo("DELETE", storeMessagePath(u"b1"_qs, u"m1"_qs)).size(), 1);
    QTRY_COMPARE(server().requestsTo("DELETE", storeMessagePath(u"b2"_qs, u"m2"_qs)).size(), 1);
    // Its failure is silent, nothing comes back, and the undo can no longer act.
    QVERIFY(requestsSettled());
    // These two are the notices of the deletions themselves; a report of m2's failure would be a
    // third.
    QCOMPARE(notices.shown.size(), 2);
    QVERIFY(m_store->messages().isEmpty());
    await(notices.shown.first().undo());
    QVERIFY(m_store->messages().isEmpty());
    // Passes the end of both windows. A timer left over from before would send m1's delete a
    // second time, and the count below would be 2.
    m_clock->advance(10);
    QVERIFY(requestsSettled());
    QCOMPARE(server().requestsTo("DELETE", storeMessagePath(u"b1"_qs, u"m1"_qs)).size(), 1);
}

// The account is fixed when the message is deleted, not when the request goes out up to six
// seconds later.
void TestVoicemailStore::theDeleteGoesToTheAccountItWasMadeIn()
{
    load({voicemailJson(u"m1"_qs, u"b/1"_qs, u"2030-01-01T10:00:00Z"_qs)});
    // The slash in the box id must arrive as %2F. Left as it is, it would split "b/1" into two
    // path segments and name a different resource.
    server().route("DELETE", u"tenants/t1/voicemail-boxes/b%2F1/messages/m1"_qs, StubResponse::data(QJsonValue()));
    m_store->deleteMessage(m_store->messages().first());
    // The person moves to another account inside the window: the deletion still names t1.
    server().route(
        "POST", u"auth/login"_qs,
        SessionFixture::login(u"tok2"_qs, QString::fromLatin1(SessionFixture::kLater), SessionFixture::user(u"t2"_qs)));
    await(m_fixture->session->signIn(server().baseUrl().toString(), u"ann"_qs, u"pw"_qs));
    // Makes sure the switch took place, as otherwise the checks below would pass without testing
    // anything.
    QCOMPARE(m_fixture->session->user()->tenant.id, u"t2"_qs);
    m_clock->advance(6);
    QTRY_COMPARE(server().requestsTo("DELETE", u"tenants/t1/voicemail-boxes/b%2F1/messages/m1"_qs).size(), 1);
    // Checked after the t1 request has arrived, so the delete has already been sent by then.
    QVERIFY(server().requestsTo("DELETE", u"tenants/t2/voicemail-boxes/b%2F1/messages/m1"_qs).isEmpty());
}

OSTRANE_TEST_MAIN(TestVoicemailStore)
#include "tst_VoicemailStore.moc"
