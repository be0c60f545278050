// A real call's recording on loopback: the reads after its media connects, the change requests
// with their refusals and re-reads; and the call's notes.

#include "ControlFixture.h"
#include "RecordingJson.h"
#include "support/RequestsSettled.h"
#include "support/TestRegistry.h"

using namespace ostrane;
using ostrane::test::CallFixture;
using ostrane::test::ControlFixture;
using ostrane::test::StubResponse;

namespace {

using test::callId;
using test::recordingJson;

/// An answered call whose recording reads answer `first`; active once the phone system says so.
void connectRecordedCall(CallFixture &f, const QJsonObject &first)
{
    f.api.route("GET", test::CallFixture::path(u"recording"_qs), StubResponse::data(first));
    f.answerAndJoin();
    f.media.setSipAttribute(u"sip.callStatus"_qs, u"active"_qs);
    QTRY_COMPARE(f.stateOf(), u"active"_qs);
}

// Counts the reads only; change requests go to the same path as POST and are left out.
qsizetype recordingReadCount(const CallFixture &f)
{
    return f.api.requestsTo("GET", test::CallFixture::path(u"recording"_qs)).size();
}

} // namespace

// The clock is manual, so the timed reads happen only when a test advances it. In tests that leave
// it alone, the read count moves only through the first read and the re-reads that a change
// causes.
class TestCallRecording : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsAfterConnecting_data()
    {
        QTest::addColumn<bool>("recording");
        QTest::addColumn<qsizetype>("expected");
        // One read when the media connects and one each at 1, 2 and 4 s after it, as long as the
        // answers say that nothing is recorded.
        QTest::newRow("not recording: four reads") << false << qsizetype(4);
        // The first answer already says that the call is recorded, so the later reads are dropped.
        QTest::newRow("recording: one read") << true << qsizetype(1);
    }

    void readsAfterConnecting()
    {
        QFETCH(bool, recording);
        QFETCH(qsizetype, expected);
        CallFixture f;
        connectRecordedCall(f, recordingJson(recording));
        // The first read needs no clock: it follows from the connection itself.
        QTRY_COMPARE(recordingReadCount(f), 1);
        QTRY_VERIFY(f.coordinator->recording(callId).view.has_value());
        QCOMPARE(f.coordinator->recording(callId).view->recording, std::optional(recording));
        QCOMPARE(f.coordinator->recording(callId).said, std::nullopt); // the first state says nothing
        // Well past the reads at 1, 2 and 4 s, in small steps so that each read has its answer
        // before the clock moves on.
        for (int step = 0; step < 24; ++step) {
            // Twenty-four of these steps make 12 s, three times the last mark at 4 s.
            f.advance(0.5);
            QVERIFY(test::requestsSettled());
        }
        QTRY_COMPARE(recordingReadCount(f), expected);
        // Checked again once all requests are answered, so that a read too many cannot slip in
        // after the count first matched.
        QVERIFY(test::requestsSettled());
        QCOMPARE(recordingReadCount(f), expected);
    }

    // The marks are measured from the start of the first read and not from its answer. Counted
    // from the answer, the reads at 1 and 2 s would not follow at once when it finally arrives.
    void readsCountFromTheStart()
    {
        CallFixture f;
        // Only the first read gets this answer, held back for 1500 ms of real time; the route
        // added after it serves the others without delay.
        f.api.route("GET", test::CallFixture::path(u"recording"_qs),
                    StubResponse::data(recordingJson(false)).withDelay(1500));
        f.api.route("GET", test::CallFixture::path(u"recording"_qs), StubResponse::data(recordingJson(false)));
        f.answerAndJoin();
        f.media.setSipAttribute(u"sip.callStatus"_qs, u"active"_qs);
        QTRY_COMPARE(f.stateOf(), u"active"_qs);
        QTRY_COMPARE(recordingReadCount(f), 1);
        // The first read is slow: the clock passes the marks at 1 and 2 s while it waits.
        f.advance(2.5);
        // Its answer comes, and the reads due at 1 and 2 s follow at once; the one at 4 s waits.
        QTRY_COMPARE_WITH_TIMEOUT(recordingReadCount(f), 3, 5000);
        QVERIFY(test::requestsSettled());
        QCOMPARE(recordingReadCount(f), 3);
        // 2.5 s and 1.5 s make 4 s, exactly the last mark.
        f.advance(1.5);
        QTRY_COMPARE(recordingReadCount(f), 4);
    }

    // The delay keeps the pause open while the stop is asked for. The stop is neither sent nor
    // queued: pending still names the pause, and one request in all reaches the server.
    void changesAreSentOneAtATime()
    {
        CallFixture f;
        connectRecordedCall(f, recordingJson(true));
        QTRY_VERIFY(f.coordinator->recording(callId).view.has_value());
        f.api.route("POST", test::CallFixture::path(u"recording"_qs),
                    StubResponse::data(recordingJson(true, true)).withDelay(200));
        f.coordinator->changeRecording(callId, u"pause"_qs);
        f.coordinator->changeRecording(callId, u"stop"_qs);
        QCOMPARE(f.coordinator->recording(callId).pending, std::optional(u"pause"_qs));
        QTRY_COMPARE(f.coordinator->recording(callId).pending, std::nullopt);
        QCOMPARE(f.api.requestsTo("POST", f.path(u"recording"_qs)).size(), 1);
        QCOMPARE(QJsonDocument::fromJson(f.api.requestsTo("POST", f.path(u"recording"_qs)).first().body).object(),
                 (QJsonObject{{u"action"_qs, u"pause"_qs}}));
        // Taken from the answer, whose second flag marks the recording as paused.
        QCOMPARE(f.coordinator->recording(callId).said, std::optional(u"Recording paused"_qs));
        QCOMPARE(f.toasts.message(), QString());
    }

    // The rereads column says when the app must ask for the state again: not when the server is
    // merely busy, and not when the refusal brings the state with it, but after a refusal without
    // it and after a lost connection.
    void refusedChanges_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("carriesState");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<qsizetype>("rereads");
        QTest::newRow("busy") << "recording_busy" << false << "Still working on the last change." << qsizetype(0);
        QTest::newRow("not allowed") << "recording_not_allowed" << false << "You can't change this recording."
                                     << qsizetype(1);
        QTest::newRow("changed, with the state")
            << "recording_changed" << true << "The recording changed. Try again." << qsizetype(0);
        // An empty code stands for a dropped connection instead of a refusal.
        QTest::newRow("network failure") << "" << false << "We couldn't confirm the recording changed." << qsizetype(1);
    }

    void refusedChanges()
    {
        QFETCH(QString, code);
        QFETCH(bool, carriesState);
        QFETCH(QString, shown);
        QFETCH(qsizetype, rereads);
        CallFixture f;
        connectRecordedCall(f, recordingJson(true));
        QTRY_VERIFY(f.coordinator->recording(callId).view.has_value());
        // The first read is already counted here, so the difference taken later holds only reads
        // caused by the change.
        const qsizetype before = recordingReadCount(f);
        QJsonObject detail{{u"code"_qs, code}, {u"message"_qs, u"No."_qs}};
        if (carriesState)
            detail.insert(u"recording"_qs, recordingJson(false));
        f.api.route("POST", test::CallFixture::path(u"recording"_qs),
                    code.isEmpty() ? StubResponse::dropped()
                                   : StubResponse::json(409, QJsonObject{{u"error"_qs, detail}}));
        f.coordinator->changeRecording(callId, u"pause"_qs);
        QTRY_COMPARE(f.coordinator->recording(callId).pending, std::nullopt);
        // The text is the app's own for each code; the server's "No." is not shown.
        QCOMPARE(f.toasts.message(), shown);
        QVERIFY(f.toasts.isError());
        // Compared without polling, so the re-read must have reached the server by the time
        // pending is cleared.
        QCOMPARE(recordingReadCount(f) - before, rereads);
        // The state sent along differs from the known one, recording to not recording, and is
        // announced. A re-read answers with the same recording state as before, so nothing is
        // said.
        QCOMPARE(f.coordinator->recording(callId).said,
                 carriesState ? std::optional(u"Recording stopped"_qs) : std::nullopt);
    }

    // The stop is still open when the call ends. The recording state goes at once, and the late
    // answer must not bring it back for a call that is over.
    void endedCallKeepsNoRecordingState()
    {
        CallFixture f;
        connectRecordedCall(f, recordingJson(true));
        QTRY_VERIFY(f.coordinator->recording(callId).view.has_value());
        f.api.route("POST", test::CallFixture::path(u"recording"_qs),
                    StubResponse::data(recordingJson(false)).withDelay(200));
        f.coordinator->changeRecording(callId, u"stop"_qs);
        f.coordinator->endCall(callId, CallState::EndedBy::you);
        QVERIFY(f.coordinator->recordings().isEmpty());
        QVERIFY(test::requestsSettled()); // the stop's answer is in
        QVERIFY(f.coordinator->recordings().isEmpty());
        // Not live: nothing is sent.
        f.coordinator->changeRecording(callId, u"pause"_qs);
        // The one request is the stop sent before the call ended.
        QCOMPARE(f.api.requestsTo("POST", f.path(u"recording"_qs)).size(), 1);
    }

    void notes()
    {
        ControlFixture f;
        const QJsonObject note{{u"id"_qs, u"n1"_qs},
                               {u"body"_qs, QString()},
                               {u"author_name"_qs, u"Ann"_qs},
                               {u"created_at"_qs, u"2026-03-04T10:05:00Z"_qs},
                               {u"can_delete"_qs, true}};
        f.api.route("GET", test::CallFixture::path(u"notes"_qs), StubResponse::data(QJsonArray{note}));
        f.api.route("POST", test::CallFixture::path(u"notes"_qs), StubResponse::data(note));
        // The id is given in lower case here and for the added note, and the requests still arrive
        // under the fixture's path.
        const QList<CallNote> loaded = test::await(f.coordinator->loadNotes(callId.toLower()));
        QCOMPARE(loaded.size(), 1);
        QCOMPARE(loaded.first().author_name, u"Ann"_qs);
        const CallNote added = test::await(f.coordinator->addNote(callId.toLower(), QString()));
        QCOMPARE(added.id, u"n1"_qs);
        // The body holds the note's text and nothing else, and an empty text is sent as it is.
        QCOMPARE(f.bodies("POST", f.path(u"notes"_qs)), (QList<QJsonObject>{QJsonObject{{u"body"_qs, QString()}}}));
        // Notes are requested with the device's credential as a bearer token.
        QCOMPARE(f.api.requestsTo("GET", f.path(u"notes"_qs)).first().header("Authorization"),
                 QByteArray("Bearer ") + ControlFixture::kCredential);

        // An answer that is not a note.
        f.api.route("POST", test::CallFixture::path(u"notes"_qs), StubResponse::data(u"nope"_qs));
        // Awaiting rethrows the task's error, so the failure line is reached only if the text
        // "nope" was accepted as a note.
        try {
            test::await(f.coordinator->addNote(callId, u"Hi"_qs));
            QFAIL("an unreadable note was taken");
        } catch (const ValidationError &error) {
            QCOMPARE(error.description(),
                     u"The server returned data this app could not read. Please update the app or contact support."_qs);
        }
        // Not a call of this computer, or not a call id: nothing is sent.
        const qsizetype sent = f.api.requests().size();
        // The total over all paths is compared afterwards, so both calls must be cancelled before
        // anything is sent, wherever it would have gone.
        QVERIFY_THROWS_EXCEPTION(CancelledError, test::await(f.coordinator->loadNotes(test::otherCallId)));
        QVERIFY_THROWS_EXCEPTION(CancelledError, test::await(f.coordinator->addNote(u"../x"_qs, u"Hi"_qs)));
        QCOMPARE(f.api.requests().size(), sent);
    }
};

OSTRANE_TEST_MAIN(TestCallRecording)
#include "tst_CallRecording.moc"
