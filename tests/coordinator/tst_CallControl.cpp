// Whole calls through the coordinator on loopback: the stand-in API claims, dials and hangs
// up; the stand-in media server plays the phone system's side of the room.

#include "CallFixture.h"
#include "coordinator/ConnectionRules.h"
#include "support/TestRegistry.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>

using namespace ostrane;
using ostrane::test::CallFixture;
using ostrane::test::RecordedRequest;
using ostrane::test::StubResponse;

namespace {

constexpr double audible = -40; // dBFS; the tones play at about −10

// An empty or malformed body gives an empty object, so a missing field shows up as a default value
// in the comparison and not as a crash.
QJsonObject bodyOf(const RecordedRequest &request)
{
    return QJsonDocument::fromJson(request.body).object();
}

/// The end of a call that has ended (ending or ended), or nothing.
std::optional<CallState::Finish> finishOf(const std::optional<CallEntry> &entry)
{
    if (!entry)
        return std::nullopt;
    // Ending and Ended both convert to Finish, so a case can ask who ended the call without
    // depending on whether the hang-up has already been delivered. A missing entry or any other
    // state gives nothing.
    if (const auto *ending = entry->state.as<CallState::Ending>())
        return *ending;
    if (const auto *ended = entry->state.as<CallState::Ended>())
        return *ended;
    return std::nullopt;
}

/// This process's threads that webrtcbin started (its ICE agent's and those the agent runs), by
/// the names the kernel lists.
QStringList webrtcThreads()
{
    QStringList names;
    // Linux keeps one directory per thread here, each with a comm file holding the thread's name.
    // The listing is a snapshot, so a thread in it can be gone before its file is opened.
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        if (!comm.open(QIODevice::ReadOnly))
            continue; // the thread ended meanwhile
        // The kernel ends the name with a newline, which trimmed() takes off.
        const QString name = QString::fromUtf8(comm.readAll()).trimmed();
        // Linux keeps at most 15 characters of a thread's name, so a longer one arrives cut off.
        // The nine characters compared here survive that.
        if (name.startsWith(u"webrtcbin"))
            names << name;
    }
    return names;
}

} // namespace

// Each case builds its own fixture, but the thread names are read for the whole process, so media
// left behind by one case would show up in a later one. Qt Test runs the slots in the order they
// are declared, which the last case relies on.
class TestCallControl : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void answeredCallIsHeardThenHungUpWithItsReport()
    {
        CallFixture f;
        const QString id = QString::fromLatin1(CallFixture::kCallId);
        f.media.addSipParticipant(QStringLiteral("sip-caller"),
                                  {{QStringLiteral("sip.callStatus"), QStringLiteral("ringing")}});
        f.api.route("GET", CallFixture::path(), StubResponse::data(CallFixture::record(QStringLiteral("ringing"))));
        f.api.route("GET", CallFixture::path(), StubResponse::data(f.call(QStringLiteral("active"))));
        f.api.route("POST", CallFixture::path(QStringLiteral("answer")),
                    StubResponse::data(f.call(QStringLiteral("ringing"))));
        f.api.route("POST", CallFixture::path(QStringLiteral("hangup")), StubResponse::data(QJsonValue::Null));
        // The call is offered and answered with its id in lower case, while lives() and the API
        // paths are checked with the id as the fixture spells it. The coordinator has to treat
        // both spellings as one call.
        f.offer(id.toLower());

        test::await(f.coordinator->answer(id.toLower()));
        QCOMPARE(f.coordinator->answering(), std::nullopt);
        QVERIFY(f.coordinator->lives().contains(id));
        QVERIFY(f.coordinator->power().calling());
        QTRY_COMPARE(f.api.requestsTo("POST", CallFixture::path(QStringLiteral("answer"))).size(), 1);
        QCOMPARE(f.api.requestsTo("POST", CallFixture::path(QStringLiteral("answer"))).first().header("Authorization"),
                 QByteArray("Bearer ") + CallFixture::kCredential);

        // Joined: the room's participant is this computer, it hears the stand-in's tone, and
        // the phone system's status makes the call active.
        QTRY_COMPARE_WITH_TIMEOUT(f.stateOf(id), QStringLiteral("dialing"), CallFixture::kJoinWaitMs);
        QCOMPARE(f.media.lastIdentity(), QStringLiteral("mac"));
        // The start value lies far below the −40 dBFS threshold, so the wait can't succeed until a
        // real level has been reported.
        double heard = -200;
        // With f.toasts as the context object, Qt runs the lambda in that object's thread, so the
        // level isn't written from a media thread while the case reads it.
        QObject::connect(&f.sessionOf(id)->room(), &MediaRoom::remoteAudioLevel, &f.toasts,
                         [&heard](double db) { heard = db; });
        QTRY_VERIFY_WITH_TIMEOUT(heard > audible, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(f.media.heardLevel() > audible, 10000);
        f.media.setSipAttribute(QStringLiteral("sip.callStatus"), QStringLiteral("active"));
        QTRY_COMPARE(f.stateOf(id), QStringLiteral("active"));
        // The phone system's status in the room is enough to make the call active, but confirmed
        // waits for the server's own record, which is read further down.
        QVERIFY(!f.coordinator->lives().value(id)->confirmed);
        const CallContext context = f.coordinator->contexts().contexts.value(id);
        QVERIFY(context.joined);
        // An optional holding 0 says that the claim went through without a retry. An empty
        // optional, meaning nothing was recorded, would fail here.
        QCOMPARE(context.claimRetries, std::optional<qint64>(0));
        QVERIFY(context.marks.contains(CallContext::Mark::claimed));
        // The contexts are fetched afresh on each try, because the copy taken above can't gain a
        // mark that is set later.
        QTRY_VERIFY(f.coordinator->contexts().contexts.value(id).marks.contains(CallContext::Mark::remoteAudio));

        // The status read every 2 s confirms it with the server.
        f.advance(2);
        QTRY_VERIFY(f.coordinator->lives().value(id)->confirmed);

        // The quality report measures what was heard.
        LiveKitMediaSession *session = f.sessionOf(id);
        // Until there is a report with an incoming part, this gives 0, so the wait below simply
        // goes on.
        const auto received = [session] {
            const auto report = session->qualityReport();
            return report && report->in ? report->in->packets.value_or(0) : 0;
        };
        QTRY_VERIFY_WITH_TIMEOUT(received() > 10, 10000);

        f.coordinator->endCall(id, CallState::EndedBy::you);
        // These checks don't wait: endCall() has to move the state, drop the call from lives() and
        // release power and network before it returns. Leaving the room and delivering the hang-up
        // follow later, which is why those are waited for.
        QCOMPARE(f.stateOf(id), QStringLiteral("ending"));
        QVERIFY(f.coordinator->lives().isEmpty());
        QVERIFY(!f.coordinator->power().calling());
        QVERIFY(!f.coordinator->network().isRunning());
        QTRY_VERIFY_WITH_TIMEOUT(f.media.clientLeft(), 5000);
        QTRY_COMPARE(f.stateOf(id), QStringLiteral("ended"));
        const auto hangups = f.api.requestsTo("POST", CallFixture::path(QStringLiteral("hangup")));
        QCOMPARE(hangups.size(), 1);
        const QJsonObject quality = bodyOf(hangups.first()).value(QStringLiteral("quality")).toObject();
        QVERIFY(quality.value(QStringLiteral("in")).toObject().value(QStringLiteral("packets")).toInt() > 0);
        QVERIFY(quality.value(QStringLiteral("timing")).toObject().contains(QStringLiteral("claimed_ms")));
        // The default of −1 tells a missing field from a real 0, so the count of retries has to be
        // in the report.
        QCOMPARE(quality.value(QStringLiteral("claim_retries")).toInt(-1), 0);
        // Delivered, so no longer kept.
        QVERIFY(QDir(f.base.folder.filePath(QStringLiteral("call-quality"))).isEmpty(QDir::Files));

        // An ended call stays for 2 seconds before it is gone. Its going must not send a second
        // hang-up, hence the count after it.
        f.advance(2);
        QTRY_COMPARE(f.stateOf(id), QStringLiteral("gone"));
        QCOMPARE(f.api.requestsTo("POST", CallFixture::path(QStringLiteral("hangup"))).size(), 1);
    }

    void placedCallRingsConnectsAndIsEndedByTheFarEnd()
    {
        CallFixture f;
        QString id;
        // The coordinator picks the call id and sends it in this request, so the participant and
        // the dial and hang-up paths can't be set up earlier. All of them have to be in place
        // before the handler answers, since the coordinator may use them right after.
        f.api.route("POST", QStringLiteral("calls"), [&](const RecordedRequest &request) {
            id = bodyOf(request).value(QStringLiteral("call_id")).toString();
            // The phone system's side joins the room as the participant this call expects.
            f.media.addSipParticipant(QStringLiteral("sip-") + id.toLower(),
                                      {{QStringLiteral("sip.callStatus"), QStringLiteral("dialing")}});
            f.api.route("POST", CallFixture::path(QStringLiteral("dial"), id),
                        StubResponse::data(f.call(QStringLiteral("ringing"), id, QStringLiteral("outbound"))));
            f.api.route("POST", CallFixture::path(QStringLiteral("hangup"), id), StubResponse::data(QJsonValue::Null));
            return StubResponse::data(f.call(QStringLiteral("preparing"), id, QStringLiteral("outbound")));
        });

        bool started = false;
        test::await(f.coordinator->placeCall(QStringLiteral("+15550100"), CallParty{QStringLiteral("Bo")}, std::nullopt,
                                             {}, std::nullopt, [&started] { started = true; }));
        QVERIFY(started);
        QTRY_VERIFY(!id.isEmpty());
        // A new id is sent in upper case, while the room's participant carries it in lower case.
        QCOMPARE(id, id.toUpper());
        const QJsonObject placed = bodyOf(f.api.requestsTo("POST", QStringLiteral("calls")).first());
        QCOMPARE(placed.value(QStringLiteral("to")).toString(), QStringLiteral("+15550100"));
        // An ordinary call leaves consult_for out altogether and doesn't send it empty.
        QVERIFY(!placed.contains(QStringLiteral("consult_for")));

        QTRY_COMPARE_WITH_TIMEOUT(f.stateOf(id), QStringLiteral("ringing"), CallFixture::kJoinWaitMs);
        QCOMPARE(f.api.requestsTo("POST", CallFixture::path(QStringLiteral("dial"), id)).first().body, QByteArray());
        f.media.setSipAttribute(QStringLiteral("sip.callStatus"), QStringLiteral("active"));
        QTRY_COMPARE(f.stateOf(id), QStringLiteral("active"));

        // The far end hangs up: the call ends by them, the room is left, the report goes out.
        f.media.setSipAttribute(QStringLiteral("sip.callStatus"), QStringLiteral("hangup"));
        QTRY_VERIFY(f.coordinator->lives().isEmpty());
        // The hang-up may or may not be delivered by now, and finishOf() reads the end in either
        // state.
        const auto finish = finishOf(f.entry(id));
        QVERIFY(finish);
        QCOMPARE(finish->by, CallState::EndedBy::them);
        QTRY_VERIFY_WITH_TIMEOUT(f.media.clientLeft(), 5000);
        // A hang-up is posted even though the far end ended the call, because that request carries
        // the quality report.
        QTRY_COMPARE(f.api.requestsTo("POST", CallFixture::path(QStringLiteral("hangup"), id)).size(), 1);
        QTRY_COMPARE(f.stateOf(id), QStringLiteral("ended"));
        f.advance(2);
        QTRY_COMPARE(f.stateOf(id), QStringLiteral("gone"));
    }

    void farEndEndings_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("disconnect");
        QTest::newRow("phone system hangs up") << "hangup" << QString();
        QTest::newRow("phone system leaves") << "leave" << QString();
        // Here the server closes the connection itself, and the reason passed to
        // disconnectClient() has to come back in the report as participant_removed. The other two
        // rows expect an empty string, which is also what a missing field reads as.
        QTest::newRow("room closed") << "close"
                                     << "participant_removed";
    }

    void farEndEndings()
    {
        QFETCH(QString, how);
        QFETCH(QString, disconnect);
        CallFixture f;
        f.answerAndJoin();
        f.media.setSipAttribute(QStringLiteral("sip.callStatus"), QStringLiteral("active"));
        QTRY_COMPARE(f.stateOf(), QStringLiteral("active"));
        if (how == u"hangup")
            f.media.setSipAttribute(QStringLiteral("sip.callStatus"), QStringLiteral("hangup"));
        else if (how == u"leave")
            f.media.removeSipParticipant();
        else
            f.media.disconnectClient(4);
        QTRY_VERIFY_WITH_TIMEOUT(f.coordinator->lives().isEmpty(), 5000);
        const auto finish = finishOf(f.entry());
        QVERIFY(finish);
        QCOMPARE(finish->by, CallState::EndedBy::them);
        QCOMPARE(finish->transferred, false);
        // The body stays empty until the request has gone out, so this waits for the report before
        // reading it.
        QTRY_VERIFY(!f.hangupBody().isEmpty());
        const QJsonObject quality = f.hangupBody().value(QStringLiteral("quality")).toObject();
        QCOMPARE(quality.value(QStringLiteral("disconnect")).toString(), disconnect);
        QTRY_COMPARE(f.stateOf(), QStringLiteral("ended"));
        QVERIFY(!f.coordinator->power().calling());
        QVERIFY(!f.coordinator->network().isRunning());
    }

    void reconnectionIsConfirmedWithTheServer()
    {
        CallFixture f;
        f.answerAndJoin();
        f.media.setSipAttribute(QStringLiteral("sip.callStatus"), QStringLiteral("active"));
        QTRY_COMPARE(f.stateOf(), QStringLiteral("active"));
        f.advance(2);
        QTRY_VERIFY(f.coordinator->lives().value(QString::fromLatin1(CallFixture::kCallId))->confirmed);
        // The call ended on the server while the room was away.
        f.api.route("GET", CallFixture::path(), StubResponse::data(f.call(QStringLiteral("ended"))));
        // The count is taken before the connection drops, so a larger one later can only come from
        // a read made after it.
        const qsizetype reads = f.api.requestsTo("GET", CallFixture::path()).size();
        f.media.dropConnection();
        // The room joins again from scratch before the call is asked after.
        QTRY_VERIFY_WITH_TIMEOUT(f.api.requestsTo("GET", CallFixture::path()).size() > reads, CallFixture::kJoinWaitMs);
        QTRY_VERIFY(f.coordinator->lives().isEmpty());
        QCOMPARE(finishOf(f.entry())->by, CallState::EndedBy::them);
    }

    // The media server went away mid-call (and came back without the call): while the room
    // tries to rejoin, the call says how long it goes on trying; the server, asked meanwhile,
    // answers that it no longer has the call, and the call ends at once.
    void aCallTheServerNoLongerHasEndsWhileItsRoomReconnects()
    {
        CallFixture f;
        f.answerAndJoin();
        const QString id = QString::fromLatin1(CallFixture::kCallId);
        f.media.setSipAttribute(QStringLiteral("sip.callStatus"), QStringLiteral("active"));
        QTRY_COMPARE(f.stateOf(), QStringLiteral("active"));
        f.advance(2);
        QTRY_VERIFY(f.coordinator->lives().value(id)->confirmed);
        // The error says the server doesn't know the call, unlike the case above, where it still
        // has a record that reads ended. Both have to finish the call as ended by the far end.
        f.api.route("GET", CallFixture::path(),
                    StubResponse::json(404, QJsonObject{{QStringLiteral("error"), QStringLiteral("not_found")}}));
        const qsizetype reads = f.api.requestsTo("GET", CallFixture::path()).size();

        // The moment is taken before the server goes away, so the deadline and the total time at
        // the end are both measured from before the loss.
        const QDateTime lost = QDateTime::currentDateTimeUtc();
        f.media.shutDown();
        QTRY_VERIFY_WITH_TIMEOUT(f.entry()->state.isReconnecting(), 10000);
        const auto trying = f.entry()->reconnectingUntil;
        QVERIFY(trying);
        // The deadline has to lie about a minute after the loss. The few seconds below 60 and the
        // one above leave room for rounding to whole seconds and for the time it takes to notice.
        QVERIFY(lost.secsTo(*trying) >= 55 && lost.secsTo(*trying) <= 61);
        // Looking 2 seconds ahead brings the countdown under a minute: with 60 seconds left it
        // would read 0:58 and not 1:00. Anything from 0:50 to 0:59 matches the text expected
        // below.
        const QDateTime later = QDateTime::currentDateTimeUtc().addSecs(2);
        const auto words = CallBarWords::status(f.entry()->state, later, false, false, false, trying);
        QVERIFY2(words->text.startsWith(u"Reconnecting… · 0:5"), qPrintable(words->text));

        // Moving the fixture's clock by the rule's own interval brings the check on without a real
        // wait, and it keeps working if that interval changes.
        f.advance(coordinator::ConnectionRules::reconnectingCheckInterval);
        QTRY_VERIFY(f.api.requestsTo("GET", CallFixture::path()).size() > reads);
        QTRY_VERIFY(f.coordinator->lives().isEmpty());
        const auto finish = finishOf(f.entry());
        QVERIFY(finish);
        QCOMPARE(finish->by, CallState::EndedBy::them);
        // The deadline has to go with the end of the call, or a finished call would still carry a
        // time until which it is reconnecting.
        QVERIFY(!f.entry()->reconnectingUntil);
        QVERIFY(CallBarWords::status(f.entry()->state, QDateTime::currentDateTimeUtc(), false, false, false)
                    ->text.startsWith(u"Call ended"));
        QTRY_COMPARE(f.api.requestsTo("POST", CallFixture::path(QStringLiteral("hangup"))).size(), 1);
        // Well before the room would have given up on its own.
        QVERIFY(lost.secsTo(QDateTime::currentDateTimeUtc()) < 30);
    }

    // endCallOrAsk() returns true when it has left the call up for the user to decide, and false
    // when it has ended the call itself. What decides is the ends_conference mark on the member
    // that is this user.
    void endCallOrAskLeavesAConferenceToTheUser()
    {
        CallFixture f;
        f.answerAndJoin();
        const QString id = QString::fromLatin1(CallFixture::kCallId);
        const auto member = [](qint64 memberId, bool you, bool endsConference) {
            ConferenceMember m;
            m.id = memberId;
            m.you = you;
            m.ends_conference = endsConference;
            return m;
        };
        ConferenceRoom room;
        room.id = QStringLiteral("room-1");
        room.live = true;
        room.members = {member(1, true, true), member(2, false, false)};
        // Room and roster are put in place directly, so no conference has to be started through
        // the API.
        f.coordinator->control().setRooms({{id, room.id}});
        f.coordinator->control().setRoomViews({{id, room}});
        QVERIFY(f.coordinator->endCallOrAsk(id));
        QVERIFY(f.coordinator->lives().contains(id));

        // Without the ends-the-conference mark the user only leaves.
        room.members = {member(1, true, false), member(2, false, false)};
        // The map holds its own copy of the room, so changing the local one has no effect until
        // the views are set again.
        f.coordinator->control().setRoomViews({{id, room}});
        QVERIFY(!f.coordinator->endCallOrAsk(id));
        QVERIFY(!f.coordinator->lives().contains(id));
        QTRY_COMPARE(f.api.requestsTo("POST", CallFixture::path(QStringLiteral("hangup"))).size(), 1);
    }

    // As when the app quits during a call: the coordinator goes with the call up and its media
    // threads busy; they end with it.
    void aCoordinatorGoneMidCallLeavesNoMediaThreads()
    {
        {
            CallFixture f;
            f.answerAndJoin();
            f.media.setSipAttribute(QStringLiteral("sip.callStatus"), QStringLiteral("active"));
            QTRY_COMPARE(f.stateOf(), QStringLiteral("active"));
            // Sound has to be flowing first, so that the coordinator goes while the media threads
            // are at work and not before they have started.
            QTRY_VERIFY_WITH_TIMEOUT(f.media.heardLevel() > audible, 10000);
            // The coordinator is destroyed without endCall(), so its destruction alone has to
            // bring the media down.
            f.base.coordinator.reset();
        }
        // Threads need a moment to wind down, so the list is read again until it is empty.
        QTRY_COMPARE(webrtcThreads(), QStringList());
    }

    // Last: the calls of the cases before ended too, so none of their media may be left either.
    void endedCallsLeaveNoMediaThreads()
    {
        {
            CallFixture f;
            f.answerAndJoin();
            f.media.setSipAttribute(QStringLiteral("sip.callStatus"), QStringLiteral("active"));
            QTRY_COMPARE(f.stateOf(), QStringLiteral("active"));
            // This shows that the search does find the threads of a running call. Without it, the
            // empty list expected at the end would prove nothing.
            QVERIFY(!webrtcThreads().isEmpty());
            f.coordinator->endCall(QString::fromLatin1(CallFixture::kCallId), CallState::EndedBy::you);
            QTRY_COMPARE(f.api.requestsTo("POST", CallFixture::path(QStringLiteral("hangup"))).size(), 1);
            // The call is let through to its ended state before the block closes, so this covers
            // the ordinary way out, unlike the case before.
            QTRY_COMPARE(f.stateOf(), QStringLiteral("ended"));
        }
        // Both ends of the call are gone: every webrtcbin has ended with its ICE agent's threads.
        QTRY_COMPARE(webrtcThreads(), QStringList());
    }
};

OSTRANE_TEST_MAIN(TestCallControl)
#include "tst_CallControl.moc"
