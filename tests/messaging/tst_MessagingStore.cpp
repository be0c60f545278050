/*
 * Drives a MessagingStore against a stub HTTP server and a manual clock, then checks the requests
 * the stub recorded and the state the store exposes. The usual opening is to start the store with
 * the fixture's session and wait until one timer is pending on the clock, which marks the end of
 * the first pass. Only then do the tests add routes, change the stand's pages or count requests,
 * since an unfinished pass would mix its own traffic into the counts. Polling and hints move only
 * when a test advances the clock, while the stub's delayed answers arrive without it, so network
 * results are awaited or polled for with the QTRY macros.
 */
#include "MessagingStand.h"
#include "foundation/api/APIError.h"
#include "foundation/session/QuorvelSession.h"
#include "messaging/images/MessageImages.h"
#include "messaging/words/MessagingWords.h"
#include "support/Failure.h"
#include "support/TestRegistry.h"

#include <QSignalSpy>
#include <QTest>

using namespace ostrane;
using namespace ostrane::test;

namespace {

// Rounds to a tenth of a second so that delays left over from subtraction compare equal to
// literals: 30 s less 29.9 s is not exactly 0.1 as a double, but rounds to it. The order of
// pendingDelays is kept, so a test with two timers compares both value and position.
QList<double> roundedDelays(const ManualScheduler &clock)
{
    QList<double> delays;
    for (const double delay : clock.pendingDelays())
        delays << std::round(delay * 10) / 10;
    return delays;
}

} // namespace

/// The messaging store against the stand-in API on a manual clock: polling and hints, the
/// list and the open thread with read marks, replies under an idempotency key, blocking, saved
/// replies and attachments, each judged by what reached the stand-in and what the store then
/// holds.
class TestMessagingStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest runs init and cleanup around every test function, so requests, routes, drafts and
    // clock time do not carry over from one test to the next.
    void init() { m_stand = std::make_unique<MessagingStand>(); }
    // Destroys the store and its stub before the next init builds new ones. QtTest calls cleanup
    // after a failed test too, so a failure does not leave its stand behind.
    void cleanup() { m_stand.reset(); }

    // Waits on the pending delay serve two purposes here: they check the interval, and they tell
    // that the pass is over, because the next timer appears once the pass has ended. The counts
    // that follow each wait are therefore final for that pass.
    void pollsEvery30sHiddenAnd5sShowing()
    {
        MessagingStand &s = *m_stand;
        StubApiServer &server = s.fixture.server;
        QVERIFY(s.store->active());
        QCOMPARE(server.requests().size(), 0); // nothing before a start

        s.store->start(s.fixture.session.get());
        // The first pass: the unread check, the numbers and, with no list yet, the list.
        QTRY_COMPARE(roundedDelays(*s.clock), (QList<double>{30}));
        QCOMPARE(s.count("GET", s.path("conversations")), 2);
        QCOMPARE(s.count("GET", s.path("numbers")), 1);
        QCOMPARE(s.count("GET", s.path("assignees")), 0);
        QCOMPARE(s.store->threads().size(), 2);
        QCOMPARE(s.store->unread(), 1);

        // Counts accumulate over the whole test, so they are cleared before each step. Otherwise
        // the two list requests of the first pass would be added to the one expected below.
        server.clearRequests();
        s.clock->advance(29.9);
        // 29.9 s of the 30 s interval are used up, so the timer is still pending and no request
        // may have left. The next 0.1 s makes it due.
        QCOMPARE(roundedDelays(*s.clock), (QList<double>{0.1})); // the pass has not begun
        QCOMPARE(server.requests().size(), 0);
        s.clock->advance(0.1);
        // Hidden with a list: the unread check and the numbers only.
        QTRY_COMPARE(roundedDelays(*s.clock), (QList<double>{30}));
        QCOMPARE(s.count("GET", s.path("conversations")), 1);
        QCOMPARE(s.count("GET", s.path("numbers")), 1);

        server.clearRequests();
        s.store->setShowing(true); // a refresh at once, then every 5 s
        // A single entry of 5 shows that the 30 s timer was replaced. Had it stayed beside the new
        // one, the list would hold two delays and both would start passes.
        QTRY_COMPARE(roundedDelays(*s.clock), (QList<double>{5}));
        QCOMPARE(s.count("GET", s.path("assignees")), 1);
        QCOMPARE(s.count("GET", QStringLiteral("tenants/t1")), 1);
        // Showing the screen reads the list again besides the unread check, hence two requests to
        // the same path where the hidden pass made one.
        QCOMPARE(s.count("GET", s.path("conversations")), 2);
        QCOMPARE(s.store->zone(), QTimeZone("America/Phoenix"));

        server.clearRequests();
        s.clock->advance(5);
        // Waits for the requests first and for the next timer after that. The zero counts further
        // down would prove little while the pass was still sending.
        QTRY_COMPARE(s.count("GET", s.path("conversations")), 2);
        QTRY_COMPARE(roundedDelays(*s.clock), (QList<double>{5}));
        // The assignees and the zone are read once per start.
        QCOMPARE(s.count("GET", s.path("assignees")), 0);
        QCOMPARE(s.count("GET", QStringLiteral("tenants/t1")), 0);

        // Going inactive must also withdraw the timer already set, or one more pass would run
        // after polling was switched off.
        s.store->setActive(false);
        QCOMPARE(s.clock->pendingCount(), 0);
        s.store->reset();
        QVERIFY(s.store->threads().isEmpty());
        QVERIFY(s.store->showing()); // the screen's flag and the filter stay
    }

    // A hint asks for a refresh outside the polling rhythm. The first one runs at once, and those
    // that follow closely share one delayed refresh, so a burst of hints costs one request round.
    void hintsAreCoalesced()
    {
        MessagingStand &s = *m_stand;
        StubApiServer &server = s.fixture.server;
        s.store->hintRefresh(); // before a start: nothing
        QVERIFY(!s.store->hintPending());
        QCOMPARE(s.clock->pendingCount(), 0);

        s.store->start(s.fixture.session.get());
        // The start's pass must be over before its requests are counted and cleared, or the hint's
        // own traffic could not be told from it.
        QTRY_COMPARE(s.clock->pendingCount(), 1);
        QCOMPARE(s.count("GET", s.path("numbers")), 1); // the start's own pass, and no hint's
        // Three requests make up the first pass: the unread check, the list and the numbers. A
        // refresh left over from the hint before the start would raise this count.
        QCOMPARE(server.requests().size(), 3);
        server.clearRequests();
        s.store->hintRefresh(); // none before: at once
        QTRY_COMPARE(s.count("GET", s.path("numbers")), 1);
        QVERIFY(!s.store->hintPending());

        // Moves one second past the immediate refresh, so the next hints fall inside the waiting
        // time and have to be held back.
        s.clock->advance(1);
        s.store->hintRefresh();
        s.store->hintRefresh();
        s.store->hintRefresh();
        QVERIFY(s.store->hintPending());
        // The last refresh ran at second 0 and it is now second 1, so a delay of 3.5 puts the
        // shared one at second 4.5. Three hints leave one timer. The polling timer keeps its own
        // course beside it, with 30 - 1 = 29 s left.
        QCOMPARE(roundedDelays(*s.clock), (QList<double>{3.5, 29}));
        s.clock->advance(3.4);
        QVERIFY(s.store->hintPending()); // its refresh has not begun
        // After 3.4 s more, 3.5 becomes 0.1 and 29 becomes 25.6. The hint is still pending and the
        // numbers have been read once since the clear.
        QCOMPARE(roundedDelays(*s.clock), (QList<double>{0.1, 25.6}));
        QCOMPARE(s.count("GET", s.path("numbers")), 1);
        s.clock->advance(0.1);
        QTRY_COMPARE(s.count("GET", s.path("numbers")), 2);
        QVERIFY(!s.store->hintPending());
    }

    // Reporting compares the last-message instants of a check with those recorded before it. The
    // first check has nothing to compare with, so it records without reporting; otherwise each
    // start would announce old texts.
    void newInboundTimesAreReportedOnce()
    {
        MessagingStand &s = *m_stand;
        QStringList reported;
        s.store->setOnNewText([&reported](const ThreadSummary &summary) { reported << summary.id; });
        // Set before the start because the first unread check reads this page and takes its times
        // as the baseline.
        s.unreadPage = pageJson(
            {summaryJson(u"T1"_qs, u"2030-01-01T11:00:00Z"_qs), summaryJson(u"T2"_qs, u"2030-01-01T11:00:00Z"_qs)});
        s.store->start(s.fixture.session.get());
        // Being primed means the first check has been recorded. The wait for a pending timer after
        // it covers the rest of the pass, so the page can then be exchanged without the first pass
        // seeing the new one.
        QTRY_VERIFY(s.store->primed());
        QTRY_COMPARE(s.clock->pendingCount(), 1);
        QCOMPARE(reported, QStringList{}); // the first check only records

        // T1 has a later text; T2's time is the same instant written otherwise; T3 is new.
        s.unreadPage = pageJson({summaryJson(u"T1"_qs, u"2030-01-01T11:05:00Z"_qs),
                                 summaryJson(u"T2"_qs, u"2030-01-01T13:00:00.000+02:00"_qs),
                                 summaryJson(u"T3"_qs, u"2030-01-01T09:00:00Z"_qs), summaryJson(u"T4"_qs, QString())});
        // T1 moves from 11:00 to 11:05 and is reported. T2's 13:00 at +02:00 is 11:00 UTC, the
        // time already recorded, so it is not. T3 was not in the baseline and counts as new
        // although 09:00 is earlier than the others. T4 has no time and is passed over.
        s.clock->advance(30);
        QTRY_COMPARE(reported, (QStringList{u"T1"_qs, u"T3"_qs}));
        QTRY_COMPARE(s.clock->pendingCount(), 1);
        s.clock->advance(30);
        // One read of the numbers belongs to each pass: the start and two advances of 30 s make
        // three. This shows that the third pass really went out before the reports are counted
        // again.
        QTRY_COMPARE(s.count("GET", s.path("numbers")), 3);
        QCOMPARE(reported.size(), 2); // the same times again: nothing new
    }

    // A list answer is kept only if the search and the number filter are still what they were when
    // its request left. Otherwise a slow answer would overwrite the list with threads that do not
    // match the current filter.
    void aStaleListIsDropped()
    {
        MessagingStand &s = *m_stand;
        s.store->start(s.fixture.session.get());
        QTRY_COMPARE(s.store->threads().size(), 2);
        // Polling is stopped so that no pass of its own takes the delayed route or refreshes the
        // list while the test looks at it.
        s.store->setActive(false);
        s.fixture.server.route("GET", MessagingStand::path("conversations"),
                               StubResponse::json(200, pageJson({summaryJson(u"T9"_qs)})).withDelay(150));
        // The load is started but not awaited, so its inputs are fixed before the two setters
        // below run and its answer arrives after them.
        auto load = s.store->loadThreads();
        s.store->setSearch(u"  ab  "_qs); // two letters: still list mode, the same inputs
        // This is the change that makes the running load stale. The number also holds a space and
        // an ampersand, so the query checked at the end shows whether they are escaped.
        s.store->setNumberID(u"d 1&x"_qs);
        await(std::move(load));
        // Still the two threads from the start: the late answer with T9 was thrown away.
        QCOMPARE(s.store->threads().size(), 2);

        // Trimmed, this is three letters, enough for a search. The next load uses the inputs in
        // force now, so its answer with T9 is accepted.
        s.store->setSearch(u" abc "_qs);
        await(s.store->loadThreads());
        QCOMPARE(s.store->threads().first().id, u"T9"_qs);
        const RecordedRequest last = s.fixture.server.requestsTo("GET", MessagingStand::path("conversations")).last();
        // The space becomes %20 and the ampersand %26. Left bare, the ampersand would end the
        // number_id value and start another parameter.
        QCOMPARE(last.query, u"search=abc&limit=50&number_id=d%201%26x"_qs);
    }

    // A read mark needs more than a loaded thread: the application must be in front, the screen
    // showing and that thread the visible one. The test meets the other conditions first and
    // brings the application to the front last, so that step alone releases the mark.
    void readMarksWaitForThePersonsEyes()
    {
        MessagingStand &s = *m_stand;
        s.store->start(s.fixture.session.get());
        QTRY_COMPARE(s.clock->pendingCount(), 1);
        s.store->setInFront(false); // the application is behind another one
        s.store->setShowing(true);
        s.store->setVisibleThreadID(u"T1"_qs);
        await(s.store->openThread(u"T1"_qs));
        QVERIFY(s.store->thread());
        QVERIFY(s.store->thread()->summary.unread);
        // The load the test awaited asked for its read mark; the refresh of the screen is over.
        QTRY_COMPARE(roundedDelays(*s.clock), (QList<double>{5}));
        QCOMPARE(s.count("POST", s.path("conversations/T1/read")), 0);

        // No load or refresh is requested here. Coming to the front must itself look at the open
        // thread and send the mark that was held back.
        s.store->setInFront(true);
        QTRY_COMPARE(s.count("POST", s.path("conversations/T1/read")), 1);
        const RecordedRequest mark =
            s.fixture.server.requestsTo("POST", MessagingStand::path("conversations/T1/read")).first();
        // The mark names the last message it covers, so a text that arrives later is not marked
        // read along with it.
        QCOMPARE(MessagingStand::bodyOf(mark).value(u"up_to_message_id"_qs).toString(), u"m1"_qs);
        // The flag changes when the mark has been answered, which is later than the request being
        // recorded, so it is waited for as well.
        QTRY_VERIFY(!s.store->thread()->summary.unread);
        QCOMPARE(s.store->markedUpTo(), u"m1"_qs);
        QVERIFY(s.store->reading().isEmpty());

        // The store remembers m1 as marked, so asking again for the same message ends without a
        // request.
        await(s.store->markRead()); // marked already: nothing more
        QCOMPARE(s.count("POST", s.path("conversations/T1/read")), 1);
    }

    // Covers two answers that cross: a reload asked for before the read mark, but answered after
    // it. Its body still describes the thread as it was before the mark.
    void aLoadOutDuringTheReadMarkKeepsTheThreadRead()
    {
        MessagingStand &s = *m_stand;
        s.store->start(s.fixture.session.get());
        QTRY_COMPARE(s.clock->pendingCount(), 1);
        s.store->setInFront(false);
        s.store->setShowing(true);
        s.store->setVisibleThreadID(u"T1"_qs);
        await(s.store->openThread(u"T1"_qs));
        QTRY_COMPARE(s.clock->pendingCount(), 1); // the refresh that showing started is over

        // The server's answer to a reload is still on its way when the mark is sent and answered.
        s.fixture.server.route("GET", MessagingStand::path("conversations/T1"),
                               StubResponse::data(s.threadOne).withDelay(400));
        // Started before the application comes to the front, so this request is older than the
        // mark. The 400 ms delay leaves the mark time to be sent and answered first.
        auto reload = s.store->openThread(u"T1"_qs);
        s.store->setInFront(true);
        QTRY_COMPARE(s.count("POST", s.path("conversations/T1/read")), 1);
        QTRY_VERIFY(!s.store->thread()->summary.unread);
        await(std::move(reload));
        // Taking the late answer as it stands would turn the thread unread again.
        QVERIFY(!s.store->thread()->summary.unread);
        // The count stays at one, so the late answer did not lead to a second mark either.
        QCOMPARE(s.count("POST", s.path("conversations/T1/read")), 1);
    }

    void aReplyLostAfterItWentOutMayHaveBeenSent()
    {
        MessagingStand &s = *m_stand;
        s.store->start(s.fixture.session.get());
        QTRY_COMPARE(s.clock->pendingCount(), 1);
        await(s.store->openThread(u"T1"_qs));
        s.store->drafts().setText(u"T1"_qs, u"On my way"_qs);
        // The server takes the whole text, then the connection breaks before its answer.
        s.fixture.server.route("POST", MessagingStand::path("conversations/T1/messages"), StubResponse::dropped());
        // Keeps the exception instead of letting it end the test, since both its type and the
        // words derived from it are checked.
        const std::exception_ptr failure = failureOf(s.store->sendReply(u"d1"_qs));
        QVERIFY(errorAs<NetworkError>(failure));
        QCOMPARE(MessagingWords::sendFailureText(failure),
                 u"We couldn't tell whether it was sent. Press Send again: it won't be sent twice."_qs);
        const QList<RecordedRequest> posts =
            s.fixture.server.requestsTo("POST", MessagingStand::path("conversations/T1/messages"));
        // One request means the store did not repeat the send by itself. Sending again is left to
        // the person, as the message text says.
        QCOMPARE(posts.size(), 1);
        // In multipart form data a blank line separates a part's headers from its value, so this
        // finds the whole text as the value of the body field.
        QVERIFY(posts.constFirst().body.contains("name=\"body\"\r\n\r\nOn my way\r\n"));
        // The text and its key are both kept. The next press then repeats the same send under the
        // same key, which lets the server recognise it if the first one had arrived.
        QCOMPARE(s.store->drafts().text(u"T1"_qs), u"On my way"_qs);
        QVERIFY(s.store->drafts().key(u"T1"_qs));
    }

    void aFailedReplyIsSentAgainUnderItsKey()
    {
        MessagingStand &s = *m_stand;
        s.store->start(s.fixture.session.get());
        QTRY_COMPARE(s.clock->pendingCount(), 1);
        await(s.store->openThread(u"T1"_qs));
        ReplyDrafts &drafts = s.store->drafts();
        await(s.store->sendReply(u"d1"_qs)); // nothing written: nothing sent
        // Spaces and a line break count as nothing written once trimmed, so neither this draft nor
        // the missing one before it reaches the server.
        drafts.setText(u"T1"_qs, u" \n "_qs);
        await(s.store->sendReply(u"d1"_qs));
        QCOMPARE(s.count("POST", s.path("conversations/T1/messages")), 0);
        drafts.setText(u"T1"_qs, u"On my way"_qs);
        const MessageImage image{QUuid::createUuid(), u"map.png"_qs, u"image/png"_qs, QByteArray("PNGDATA")};
        drafts.setImages(u"T1"_qs, {image});

        // Two answers are queued for the same path: the first send gets the 502 and the second is
        // accepted.
        s.fixture.server.route("POST", MessagingStand::path("conversations/T1/messages"),
                               StubResponse::json(502, QJsonObject{}));
        s.fixture.server.route("POST", MessagingStand::path("conversations/T1/messages"),
                               StubResponse::data(textJson(u"m9"_qs, u"T1"_qs, u"outbound"_qs)));
        // Attached before the send so that both changes are seen: one when it begins and one when
        // it ends in failure.
        QSignalSpy sending(s.store.get(), &MessagingStore::sendingChanged);
        // Caught by hand because the handler needs the status and also std::current_exception,
        // which refers to the error only while it is being handled.
        try {
            await(s.store->sendReply(u"d1"_qs));
            QFAIL("the 502 should fail the send");
        } catch (const APIError &error) {
            QCOMPARE(error.status(), 502);
            QCOMPARE(MessagingWords::sendFailureText(std::current_exception()),
                     u"We couldn't tell whether it was sent. Press Send again: it won't be sent twice."_qs);
        }
        QCOMPARE(sending.size(), 2);
        QVERIFY(!s.store->sending());
        // The failed send keeps what it sent and its key for the second press.
        QCOMPARE(drafts.text(u"T1"_qs), u"On my way"_qs);
        QVERIFY(drafts.images(u"T1"_qs) == QList<MessageImage>{image});
        // Copied now, because the accepted send further down removes the draft and its key with
        // it.
        const std::optional<QString> key = drafts.key(u"T1"_qs);
        QVERIFY(key);

        await(s.store->sendReply(u"d1"_qs));
        const QList<RecordedRequest> posts =
            s.fixture.server.requestsTo("POST", MessagingStand::path("conversations/T1/messages"));
        QCOMPARE(posts.size(), 2);
        // Both attempts carry the key that the draft kept. A new key on the second attempt would
        // make it a separate text, and the customer could get it twice.
        QCOMPARE(posts.at(0).header("Idempotency-Key"), key->toUtf8());
        QCOMPARE(posts.at(1).header("Idempotency-Key"), key->toUtf8());
        const QByteArray type = posts.at(1).header("Content-Type");
        QVERIFY(type.startsWith("multipart/form-data; boundary=Dunmarra-"));
        const QByteArray body = posts.at(1).body;
        const qsizetype text = body.indexOf("name=\"body\"\r\n\r\nOn my way\r\n");
        const qsizetype from = body.indexOf("name=\"from_number_id\"\r\n\r\nd1\r\n");
        const qsizetype file = body.indexOf("name=\"images\"; filename=\"map.png\"");
        // indexOf gives -1 for a missing part. Since the text must be found above 0 and the other
        // two must follow it, the chained comparison checks that all three are there and in this
        // order.
        QVERIFY(text > 0 && from > text && file > from);
        QVERIFY(body.contains("PNGDATA"));

        QVERIFY(!drafts.contains(u"T1"_qs)); // accepted: text, images and key gone
        QVERIFY(!s.store->sending());
    }

    // The send belongs to the thread it was started in. Its end must clean up T1's draft and leave
    // the draft, key and messages of the thread opened meanwhile alone.
    void switchingThreadsDuringASendKeepsEachDraft()
    {
        MessagingStand &s = *m_stand;
        openThreadOneWithSlowReplies();
        ReplyDrafts &drafts = s.store->drafts();
        drafts.setText(u"T1"_qs, u"For one"_qs);
        drafts.setText(u"T2"_qs, u"For two"_qs);
        // Calling sending on the draft gives T2 a key without any request, as a failed attempt
        // would leave it. That makes it possible to see whether T1's send touches it.
        const std::optional<QString> keyTwo = drafts.sending(u"T2"_qs).key; // an earlier attempt's
        // Not awaited: the answer takes 150 ms, during which the test opens T2.
        auto sent = s.store->sendReply(std::nullopt);
        QVERIFY(s.store->sending());
        await(s.store->openThread(u"T2"_qs));
        await(std::move(sent));

        QVERIFY(!drafts.contains(u"T1"_qs)); // the sent thread's text is done
        QCOMPARE(drafts.text(u"T2"_qs), u"For two"_qs);
        QCOMPARE(drafts.key(u"T2"_qs), keyTwo);
        QCOMPARE(s.store->thread()->summary.id, u"T2"_qs);
        // The accepted reply m9 is part of T1. Adding it to whatever thread is open at the end
        // would show it here.
        QVERIFY(s.store->thread()->messages.isEmpty());
        QVERIFY(!s.store->sending());
        const RecordedRequest post =
            s.fixture.server.requestsTo("POST", MessagingStand::path("conversations/T1/messages")).first();
        QVERIFY(post.body.contains("\r\n\r\nFor one\r\n"));
        QVERIFY(!post.body.contains("from_number_id")); // none given: the server chooses
        // T1's send must have made its own key. Sharing T2's would let the server take one text
        // for a repeat of the other.
        QVERIFY(post.header("Idempotency-Key") != keyTwo->toUtf8());
    }

    void aReplyEditedWhileOnItsWayStays()
    {
        MessagingStand &s = *m_stand;
        openThreadOneWithSlowReplies();
        ReplyDrafts &drafts = s.store->drafts();
        drafts.setText(u"T1"_qs, u"On my way"_qs);
        auto sent = s.store->sendReply(u"d1"_qs);
        // The edit comes while the shorter text is on its way, so the draft no longer equals what
        // was sent. When the answer arrives, the store must notice this and not clear the draft.
        drafts.setText(u"T1"_qs, u"On my way, 10 minutes"_qs);
        await(std::move(sent));
        QCOMPARE(s.count("POST", s.path("conversations/T1/messages")), 1);
        // What was typed meanwhile stays, under no key: its send is a new text.
        QVERIFY(drafts.draft(u"T1"_qs) == (ReplyDraft{u"On my way, 10 minutes"_qs, {}, std::nullopt}));
    }

    // Unblocking reads the blocked list and compares numbers by what they dial, not by how they
    // are written. Every matching entry is deleted by its id, as a single one left over would keep
    // the number blocked.
    void unblockingMatchesTheNumberInAnyForm()
    {
        MessagingStand &s = *m_stand;
        s.store->start(s.fixture.session.get());
        QTRY_COMPARE(s.clock->pendingCount(), 1);
        await(s.store->openThread(u"T1"_qs));
        const auto entry = [](const QString &id, const QString &number) {
            return QJsonObject{{u"id"_qs, id},
                               {u"phone_number"_qs, number},
                               {u"spam"_qs, false},
                               {u"created_at"_qs, u"2030-01-01T10:00:00Z"_qs}};
        };
        // b1 and b3 are the same number in two forms, with and without punctuation. b2 differs in
        // its last digits, 0199 against 0123, and must survive.
        s.fixture.server.route(
            "GET", u"tenants/t1/blocked-numbers"_qs,
            StubResponse::data(QJsonArray{entry(u"b1"_qs, u"(480) 555-0123"_qs), entry(u"b2"_qs, u"+14805550199"_qs),
                                          entry(u"b3"_qs, u"+14805550123"_qs)}));
        s.fixture.server.route("DELETE", u"tenants/t1/blocked-numbers/b1"_qs, MessagingStand::noContent());
        s.fixture.server.route("DELETE", u"tenants/t1/blocked-numbers/b3"_qs, MessagingStand::noContent());
        QVERIFY(await(s.store->setBlocked(u"+14805550123"_qs, false)));
        QCOMPARE(s.count("DELETE", u"tenants/t1/blocked-numbers/b1"_qs), 1);
        QCOMPARE(s.count("DELETE", u"tenants/t1/blocked-numbers/b3"_qs), 1);
        QCOMPARE(s.count("DELETE", u"tenants/t1/blocked-numbers/b2"_qs), 0);
        // The open thread is with this number, so its own flag follows the change.
        QVERIFY(!s.store->thread()->summary.blocked);

        // Nothing on the list: said so, nothing removed.
        s.fixture.server.clearRequests();
        // The result tells whether anything was removed: true above, false here, since no entry
        // ends in 0177.
        QVERIFY(!await(s.store->setBlocked(u"+14805550177"_qs, false)));
        QCOMPARE(s.fixture.server.requests().first().method, QByteArray("GET"));
        for (const RecordedRequest &request : s.fixture.server.requests())
            QVERIFY(request.method != "DELETE");

        s.fixture.server.route("POST", u"tenants/t1/blocked-numbers"_qs, StubResponse::json(201, QJsonObject{}));
        QVERIFY(await(s.store->setBlocked(u"+14805550123"_qs, true)));
        const RecordedRequest block = s.fixture.server.requestsTo("POST", u"tenants/t1/blocked-numbers"_qs).first();
        // Comparing the whole object also shows that no further field is sent.
        QCOMPARE(MessagingStand::bodyOf(block),
                 (QJsonObject{{u"phone_number"_qs, u"+14805550123"_qs}, {u"spam"_qs, false}}));
        QVERIFY(s.store->thread()->summary.blocked);
    }

    // Without a user there is no tenant to build a path from. Each call has to cope with that
    // before it sends, and the request count at the end covers them together.
    void nothingLeavesWithoutASignedInUser()
    {
        MessagingStand &s = *m_stand;
        s.fixture.server.route("POST", u"auth/logout"_qs, MessagingStand::noContent());
        await(s.fixture.session->signOut());
        QVERIFY(!s.fixture.session->user());
        // Signing out sends a request itself, which must not count against the calls tested below.
        s.fixture.server.clearRequests();
        s.store->start(s.fixture.session.get());
        s.store->hintRefresh();
        await(s.store->loadThreads());
        s.store->drafts().setText(u"T1"_qs, u"Hi"_qs);
        await(s.store->sendNew(u"+14805550123"_qs, u"Hi"_qs, u"d1"_qs, u"K"_qs, u"N1"_qs));
        await(s.store->savedReplies().load());
        await(s.store->savedReplies().remove(u"s1"_qs));
        // The calls above end quietly, but this one has to hand back bytes and throws when it has
        // none to give.
        QVERIFY_THROWS_EXCEPTION(APIError, await(s.store->loadMedia(u"x1"_qs)));
        // Each call above was awaited or ended at once; the polling pass ended too.
        QCOMPARE(s.clock->pendingCount(), 1);
        QCOMPARE(s.fixture.server.requests().size(), 0);
        // With no path to offer, the result is an empty optional and not a path that lacks its
        // tenant.
        QCOMPARE(s.store->messagingPath(u"numbers"_qs), std::nullopt);
    }

    void statusAndPinsChangeAfterTheServerAgreed()
    {
        MessagingStand &s = *m_stand;
        s.store->start(s.fixture.session.get());
        QTRY_COMPARE(s.clock->pendingCount(), 1);
        await(s.store->openThread(u"T1"_qs));
        QJsonObject closed = summaryJson(u"T1"_qs);
        closed.insert(u"status"_qs, u"done"_qs);
        s.fixture.server.route("PATCH", MessagingStand::path("conversations/T1"), StubResponse::data(closed));
        // The two arguments are the new status and the new assignee. An empty optional means leave
        // that one as it is, so this request carries the status alone.
        await(s.store->setStatus(u"done"_qs, std::nullopt));
        // The assignee is an optional inside an optional. The outer one being set means change it,
        // and the empty inner one means to nobody, which goes out as a JSON null. A plain
        // std::nullopt would have meant no change.
        await(s.store->setStatus(std::nullopt, std::optional<QString>()));
        const QList<RecordedRequest> patches =
            s.fixture.server.requestsTo("PATCH", MessagingStand::path("conversations/T1"));
        // The exact comparison proves that the untouched field is absent. Sending it as null would
        // take the assignee away along with each change of status.
        QCOMPARE(MessagingStand::bodyOf(patches.at(0)), (QJsonObject{{u"status"_qs, u"done"_qs}}));
        QCOMPARE(MessagingStand::bodyOf(patches.at(1)), (QJsonObject{{u"assignee_user_id"_qs, QJsonValue::Null}}));
        QCOMPARE(s.store->thread()->summary.status, u"done"_qs);

        s.fixture.server.route("PATCH", MessagingStand::path("conversations/T2"),
                               StubResponse::json(500, QJsonObject{}));
        // A change of many threads does not throw when one of them is refused. It returns the ids
        // that failed, here T2 with its 500.
        const QStringList failed = await(s.store->setStatusMany({u"T1"_qs, u"T2"_qs}, u"open"_qs, std::nullopt));
        QCOMPARE(failed, QStringList{u"T2"_qs});

        s.fixture.server.route("PUT", MessagingStand::path("conversations/T1/pin"), MessagingStand::noContent());
        await(s.store->setPinned(u"T1"_qs, true));
        QVERIFY(s.store->thread()->summary.pinned);
        // In a URL path, two dots mean one segment up, so such an id would point the request at
        // another address. It is refused with a ValidationError.
        QVERIFY_THROWS_EXCEPTION(ValidationError, await(s.store->setPinned(u".."_qs, true)));
    }

    void deletingTheLastTextClosesTheThread()
    {
        MessagingStand &s = *m_stand;
        // The thread is given a single text before it is opened, so that deleting m1 leaves it
        // empty.
        s.threadOne = threadJson(u"T1"_qs, {textJson(u"m1"_qs, u"T1"_qs, u"inbound"_qs)});
        s.store->start(s.fixture.session.get());
        QTRY_COMPARE(s.store->threads().size(), 2);
        await(s.store->openThread(u"T1"_qs));
        s.fixture.server.route("DELETE", MessagingStand::path("messages/m1"), MessagingStand::noContent());
        // Changed before the deletion because the store reads the list again afterwards, and by
        // then the server no longer lists T1.
        s.listPage = pageJson({summaryJson(u"T2"_qs)});
        await(s.store->deleteText(u"m1"_qs));
        // An empty thread is no longer open: its id goes together with its content, so no later
        // load asks for it.
        QCOMPARE(s.store->threadID(), std::nullopt);
        QCOMPARE(s.store->thread(), std::nullopt);
        QCOMPARE(s.store->threads().size(), 1);
    }

    void bulkDeletionsReportTheFailedIds()
    {
        MessagingStand &s = *m_stand;
        s.store->start(s.fixture.session.get());
        QTRY_COMPARE(s.clock->pendingCount(), 1);
        await(s.store->openThread(u"T1"_qs));
        s.fixture.server.route("DELETE", MessagingStand::path("conversations/T1"), MessagingStand::noContent());
        s.fixture.server.route("DELETE", MessagingStand::path("conversations/T2"),
                               StubResponse::json(500, QJsonObject{}));
        s.listPage = pageJson({summaryJson(u"T2"_qs)});
        // T1 is deleted and T2 refused, so T2 alone comes back. The open thread was T1 and is
        // closed because its own deletion succeeded.
        QCOMPARE(await(s.store->deleteMany({u"T1"_qs, u"T2"_qs})), QStringList{u"T2"_qs});
        QCOMPARE(s.store->threadID(), std::nullopt);
        QCOMPARE(s.store->threads().size(), 1);

        s.store->reset();
        // After the reset every id is returned as failed. An empty list would wrongly say that T3
        // had been deleted.
        QCOMPARE(await(s.store->deleteMany({u"T3"_qs})), QStringList{u"T3"_qs}); // no session: nothing sent
        QCOMPARE(s.count("DELETE", s.path("conversations/T3")), 0);
    }

    // Pages may overlap when texts arrive between two reads. An earlier page is therefore filtered
    // by message id before it is added.
    void olderPagesAddOnlyNewTexts()
    {
        MessagingStand &s = *m_stand;
        s.threadOne = threadJson(u"T1"_qs, {textJson(u"m3"_qs, u"T1"_qs, u"inbound"_qs)});
        // The cursor is an opaque value from the server. The space in it shows that it is escaped
        // before it goes into the query, where it appears as %201 after the c.
        s.threadOne.insert(u"next_cursor"_qs, u"c 1"_qs);
        // Repeats m3, already in the open thread, and adds m2. Only m2 may end up among the older
        // texts.
        s.earlierOfOne = threadJson(
            u"T1"_qs, {textJson(u"m3"_qs, u"T1"_qs, u"inbound"_qs), textJson(u"m2"_qs, u"T1"_qs, u"inbound"_qs)});
        s.store->start(s.fixture.session.get());
        QTRY_COMPARE(s.clock->pendingCount(), 1);
        await(s.store->openThread(u"T1"_qs));
        QVERIFY(s.store->canLoadOlder());
        await(s.store->loadOlder());
        QCOMPARE(s.store->older().size(), 1);
        QCOMPARE(s.store->older().first().id, u"m2"_qs);
        // The earlier page brought no cursor, which means there is nothing before it, and loading
        // more is switched off.
        QCOMPARE(s.store->hasOlder(), false);
        QVERIFY(!s.store->canLoadOlder());
        QCOMPARE(s.fixture.server.requestsTo("GET", s.path("conversations/T1")).last().query, u"cursor=c%201"_qs);
    }

    // Saving is two steps, the write and a new read of the list. If the first works and the second
    // fails, reporting an error would lead the person to save the same reply twice.
    void aSavedReplyTheServerTookIsNotReportedAsFailed()
    {
        MessagingStand &s = *m_stand;
        s.store->start(s.fixture.session.get());
        QTRY_COMPARE(s.clock->pendingCount(), 1);
        s.fixture.server.route("POST", MessagingStand::path("saved-replies"), StubResponse::json(201, QJsonObject{}));
        s.fixture.server.route("GET", MessagingStand::path("saved-replies"), StubResponse::json(500, QJsonObject{}));
        SavedReplies &saved = s.store->savedReplies();
        const std::optional<QString> note = await(saved.save(std::nullopt, u"Hours"_qs, u"9 to 5"_qs));
        // The failed read comes back as a note in the result and not as an exception, so the
        // caller can tell the person that the reply itself was saved.
        QVERIFY(note && note->startsWith(u"The reply was saved"_qs));
        QCOMPARE(MessagingStand::bodyOf(s.fixture.server.requestsTo("POST", s.path("saved-replies")).first()),
                 (QJsonObject{{u"name"_qs, u"Hours"_qs}, {u"body"_qs, u"9 to 5"_qs}}));

        // Holds the id s1 twice on purpose, to show what loading and removing do with a duplicate.
        const QJsonArray replies{QJsonObject{{u"id"_qs, u"s1"_qs}, {u"name"_qs, u"Hours"_qs}, {u"body"_qs, u"9"_qs}},
                                 QJsonObject{{u"id"_qs, u"s1"_qs}, {u"name"_qs, u"Dup"_qs}, {u"body"_qs, u"9"_qs}},
                                 QJsonObject{{u"id"_qs, u"s2"_qs}, {u"name"_qs, u"Bye"_qs}, {u"body"_qs, u"Bye"_qs}}};
        s.fixture.server.route("GET", MessagingStand::path("saved-replies"), StubResponse::data(replies));
        s.fixture.server.route("PATCH", MessagingStand::path("saved-replies/s1"), StubResponse::data(replies.first()));
        // No note this time: both the write and the read that follows it succeeded.
        QCOMPARE(await(saved.save(u"s1"_qs, u"Hours"_qs, u"9"_qs)), std::nullopt);
        // The duplicate is kept as the server sent it.
        QCOMPARE(saved.list().size(), 3);
        s.fixture.server.route("DELETE", MessagingStand::path("saved-replies/s1"), MessagingStand::noContent());
        await(saved.remove(u"s1"_qs));
        // Both entries with the id s1 go, leaving s2. The route would still answer with three, so
        // the one left comes from changing the held list and not from reading it again.
        QCOMPARE(saved.list().size(), 1);
    }

    void savedRepliesReadBeforeASignOutAreDropped()
    {
        MessagingStand &s = *m_stand;
        s.store->start(s.fixture.session.get());
        QTRY_COMPARE(s.clock->pendingCount(), 1);
        const QJsonArray replies{QJsonObject{{u"id"_qs, u"s1"_qs}, {u"name"_qs, u"Hours"_qs}, {u"body"_qs, u"9"_qs}}};
        s.fixture.server.route("GET", MessagingStand::path("saved-replies"), StubResponse::data(replies));
        SavedReplies &saved = s.store->savedReplies();
        // Counts the notifications: the first load changes the list and gives one, the second
        // finds it equal and adds none.
        QSignalSpy changed(&saved, &SavedReplies::changed);
        await(saved.load());
        await(saved.load()); // the same list tells nobody
        QCOMPARE(changed.size(), 1);
        QCOMPARE(saved.list().first().name, u"Hours"_qs);

        s.fixture.server.route("GET", MessagingStand::path("saved-replies"),
                               StubResponse::data(replies).withDelay(150));
        // Left running over the reset, so that its answer arrives when the store has already been
        // emptied.
        auto late = saved.load();
        s.store->reset();
        QVERIFY(saved.list().isEmpty());
        await(std::move(late));
        // Three reads prove that the late one reached the server. The list is empty because its
        // answer was dropped, not because nothing was asked.
        QCOMPARE(s.count("GET", s.path("saved-replies")), 3);
        QVERIFY(saved.list().isEmpty());
    }

    void attachmentsAreBounded()
    {
        MessagingStand &s = *m_stand;
        s.store->start(s.fixture.session.get());
        QTRY_COMPARE(s.clock->pendingCount(), 1);
        // The body is set directly because media arrives as raw bytes, not wrapped in JSON like
        // the other answers.
        StubResponse small;
        small.body = QByteArray("GIF89a");
        s.fixture.server.route("GET", MessagingStand::path("media/x1"), small);
        QCOMPARE(await(s.store->loadMedia(u"x1"_qs)), QByteArray("GIF89a"));
        StubResponse huge;
        // One byte over the limit, the smallest size that must be refused.
        huge.body = QByteArray(MessageImages::kMaxAttachmentBytes + 1, 'x');
        s.fixture.server.route("GET", MessagingStand::path("media/x2"), huge);
        QVERIFY_THROWS_EXCEPTION(ValidationError, await(s.store->loadMedia(u"x2"_qs)));
        // An id cannot add a segment to the path.
        s.fixture.server.route("GET", MessagingStand::path("media/a%2Fb"), small);
        // The slash in the id travels as %2F, so a/b stays one segment under media and matches the
        // route above.
        QCOMPARE(await(s.store->loadMedia(u"a/b"_qs)), QByteArray("GIF89a"));
    }

private:
    /// Starts the store and opens thread T1, whose replies the server takes after 150 ms.
    void openThreadOneWithSlowReplies()
    {
        MessagingStand &s = *m_stand;
        s.store->start(s.fixture.session.get());
        QTRY_COMPARE(s.clock->pendingCount(), 1);
        await(s.store->openThread(u"T1"_qs));
        // Set after the thread is open. The 150 ms give a test time to switch threads or edit the
        // draft before the answer comes.
        s.fixture.server.route("POST", MessagingStand::path("conversations/T1/messages"),
                               StubResponse::data(textJson(u"m9"_qs, u"T1"_qs, u"outbound"_qs)).withDelay(150));
    }

    std::unique_ptr<MessagingStand> m_stand;
};

// The class uses Q_OBJECT inside a .cpp file, so the generated .moc has to be included below it or
// its meta-object code is not built in.
OSTRANE_TEST_MAIN(TestMessagingStore)
#include "tst_MessagingStore.moc"
