// The media adapter and its call sessions, on real loopback calls against the stand-in server.

#include "calling/media/LiveKitMedia.h"
#include "calling/mediaroom/room/GstRoomEngine.h"
#include "calling/mediaroom/room/LiveKitMediaSession.h"
#include "support/Await.h"
#include "support/QuietPeriod.h"
#include "support/TestRegistry.h"
#include "support/media/StubMediaServer.h"
#include "support/media/ToneRoute.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

using namespace ostrane;
using ostrane::test::StubMediaServer;
using ostrane::test::toneRoute;

namespace {

/// Records every callback a session makes, in order, as text.
struct EventLog {
    // Entries stay in callback order, one text per callback; tests search them with contains,
    // count and filter.
    QStringList entries;
    // Each callback captures this log's address, so the log must outlive the session holding the
    // callbacks and must not be moved or copied while they are in use.
    MediaEvents events()
    {
        MediaEvents e;
        e.sipStatus = [this](const QString &s) { entries.append(u"status "_qs + s); };
        e.sipLeft = [this] { entries.append(u"left"_qs); };
        // The number passed along is dropped, so a test can compare the entry as fixed text.
        e.reconnecting = [this](double) { entries.append(u"reconnecting"_qs); };
        // The flag picks the text: true gives "reconnected sip", which reconnectsAndReports waits
        // for, and false gives plain "reconnected".
        e.reconnected = [this](bool sip) { entries.append(sip ? u"reconnected sip"_qs : u"reconnected"_qs); };
        e.disconnected = [this](const QString &reason) { entries.append(u"disconnected "_qs + reason); };
        e.devicesChanged = [this] { entries.append(u"devices"_qs); };
        e.deviceMissing = [this](AudioDeviceKind kind) {
            entries.append(kind == AudioDeviceKind::input ? u"missing input"_qs : u"missing output"_qs);
        };
        e.remoteAudio = [this] { entries.append(u"audio"_qs); };
        return e;
    }
};

} // namespace

// Most tests set up through joinCall; those that need a different start build their own server or
// adapter. Whatever ends up in the members is taken down by cleanup after each test.
class TestMediaRoomSession : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<StubMediaServer> m_server;
    std::unique_ptr<LiveKitMedia> m_media;
    EventLog m_log;
    // Declared last, so it is destroyed first, while the log its callbacks write to still exists.
    std::shared_ptr<MediaSession> m_session;

    // Starts a server holding one SIP participant, joins it through a fresh adapter and waits for
    // the session. Without an identity the session takes up sip-call-1; with one it follows only
    // the participant of that name.
    void joinCall(std::optional<QString> sipIdentity = std::nullopt)
    {
        m_server = std::make_unique<StubMediaServer>();
        QVERIFY(m_server->listen());
        // Added before the client joins, so the ringing status is already there when the session
        // first sees the room.
        m_server->addSipParticipant(u"sip-call-1"_qs, {{u"sip.callStatus"_qs, u"ringing"_qs}});
        m_media = std::make_unique<LiveKitMedia>(GstRoomEngine::shared, toneRoute());
        m_session = test::await(m_media->join(m_server->url().toString(), m_server->token(u"mac"_qs),
                                              std::move(sipIdentity), m_log.events(), std::nullopt, std::nullopt));
    }

    // An unchecked downcast: it needs a completed joinCall, and relies on the adapter handing out
    // sessions of this type.
    LiveKitMediaSession &session() { return static_cast<LiveKitMediaSession &>(*m_session); }

private Q_SLOTS:
    void cleanup()
    {
        // close() returns true only for the first close, so a session that a test has already
        // closed is not disconnected again here.
        if (m_session && m_session->close())
            m_session->disconnect();
        // The session goes before the adapter that made it, and the server they talk to goes last.
        // The log is emptied after all three, so that entries made during teardown do not reach
        // the next test.
        m_session.reset();
        m_media.reset();
        m_server.reset();
        m_log = {};
    }

    void reportsTheSipStatusOnceForEachChange()
    {
        joinCall();
        QVERIFY(session().joined());
        QTRY_VERIFY(m_log.entries.contains(u"status ringing"_qs));
        // Setting the same value again must add no entry. The change to active is sent after it
        // and serves as a marker: once that shows up, the repeat has been dealt with and the count
        // of 1 below is final.
        m_server->setSipAttribute(u"sip.callStatus"_qs, u"ringing"_qs);
        m_server->setSipAttribute(u"sip.callStatus"_qs, u"active"_qs);
        QTRY_VERIFY(m_log.entries.contains(u"status active"_qs));
        QCOMPARE(m_log.entries.count(u"status ringing"_qs), 1);
        QTRY_VERIFY_WITH_TIMEOUT(m_log.entries.contains(u"audio"_qs), 5000);
    }

    void statisticsReachTheAccumulator()
    {
        joinCall();
        session().room().setStatisticsInterval(std::chrono::milliseconds(200));
        QTRY_VERIFY_WITH_TIMEOUT(m_log.entries.contains(u"audio"_qs), 5000);
        // The SIP audio may start before the microphone is published: the order varies.
        QStringList measured = session().measured();
        measured.sort();
        // Both directions must be measured: the client's own microphone track and the SIP
        // participant's track.
        QStringList expected{m_server->clientTrackSid(), m_server->sipTrackSid()};
        expected.sort();
        QCOMPARE(measured, expected);
        // Each call takes a fresh report, so the wait below sees the counters grow. A counter not
        // yet reported reads as 0 and keeps the wait going.
        const auto received = [this] { return m_session->qualityReport()->in->packets.value_or(0); };
        const auto sent = [this] { return m_session->qualityReport()->out->packets.value_or(0); };
        QTRY_VERIFY_WITH_TIMEOUT(received() > 10 && sent() > 10, 5000);
        // The sending side learns its round trip from the remote end's reports, so this figure can
        // come later than the packet counts.
        QTRY_VERIFY_WITH_TIMEOUT(m_session->qualityReport()->out->rtt_ms_mean.has_value(), 5000);
        // The decoder's figures come from the playback side, which may report a round later.
        const auto played = [this] {
            const auto in = m_session->qualityReport()->in;
            return in->samples.value_or(0) > 0 && in->duration_s.value_or(0) > 0;
        };
        QTRY_VERIFY_WITH_TIMEOUT(played(), 5000);

        // One copy for all the checks that follow, since statistics keep arriving and separate
        // calls could return different figures.
        const CallQuality report = *m_session->qualityReport();
        QCOMPARE(report.in->codec, u"opus"_qs);
        QCOMPARE(report.out->codec, u"opus"_qs);
        QVERIFY(report.in->bytes > 0 && report.out->bytes > 0);
        QVERIFY(report.in->jitter_ms_mean.has_value());
        // The decoder's figures: what was played, none of it made up on a lossless loopback.
        QCOMPARE(report.in->concealed.value_or(-1), 0);
        QCOMPARE(report.in->concealment_events.value_or(-1), 0);
        QCOMPARE(report.transport->protocol, u"udp"_qs);
        QCOMPARE(report.transport->uplink, u"udp"_qs);
        QCOMPARE(report.transport->relay, false);

        // Closing turns statistics off: nothing reaches the accumulator afterwards.
        QVERIFY(m_session->close());
        QVERIFY(!session().room().statisticsEnabled(m_server->clientTrackSid()));
        const auto atClose = m_session->qualityReport();
        // Longer than the room's one-second statistics interval: a report still taken would be in.
        test::quietPeriod(1100);
        QCOMPARE(m_session->qualityReport()->in->packets, atClose->in->packets);
    }

    void followsOnlyTheNamedSipParticipant()
    {
        // The session is told to follow an identity that is not in the room, so neither the status
        // change nor the departure of sip-call-1 may leave an entry.
        joinCall(u"sip-someone-else"_qs);
        m_server->setSipAttribute(u"sip.callStatus"_qs, u"active"_qs);
        m_server->removeSipParticipant();
        // The update reaches the session as a message nothing answers: time for it to be read.
        test::quietPeriod(300);
        QVERIFY(m_log.entries.filter(u"status"_qs).isEmpty());
        QVERIFY(!m_log.entries.contains(u"left"_qs));
    }

    void sipDepartureEndsTheCall()
    {
        joinCall();
        m_server->removeSipParticipant();
        // The departure is logged exactly once; a wait on contains would accept a repeated entry.
        QTRY_COMPARE(m_log.entries.count(u"left"_qs), 1);
    }

    void refusesWhatIsNotOneKeypadDigit_data()
    {
        QTest::addColumn<QString>("digit");
        QTest::newRow("two digits") << u"12"_qs;
        QTest::newRow("empty") << QString();
        QTest::newRow("letter") << u"a"_qs;
    }

    void refusesWhatIsNotOneKeypadDigit()
    {
        QFETCH(QString, digit);
        // The check is a static function, so no server or session is needed. QFAIL ends the test
        // function itself, so an accepted digit is not mistaken for the expected error in the
        // catch block.
        try {
            LiveKitMediaSession::keypadDigitCode(digit);
            QFAIL("accepted");
        } catch (const ValidationError &error) {
            QCOMPARE(error.message(), u"Use one keypad digit (0–9, * or #)."_qs);
        }
    }

    void sendsTheHashKeyAsCodeEleven()
    {
        joinCall();
        test::await(m_session->sendDigit(u"#"_qs));
        QTRY_COMPARE(m_server->dtmf().size(), 1);
        // Telephone event codes give the digits 0 to 9 their own value, then * is 10 and # is 11.
        // The message carries both the code and the character, so both are compared.
        QCOMPARE(m_server->dtmf().first().code, 11u);
        QCOMPARE(m_server->dtmf().first().digit, u"#"_qs);
    }

    void holdUnsubscribesAndResumeSubscribesAgain()
    {
        joinCall();
        const QString track = m_server->sipTrackSid();
        // Muting before the hold gives the resume a state to preserve: a resume that simply turned
        // the microphone on would fail the check further down.
        test::await(m_session->setMuted(true));
        test::await(m_session->hold());
        QVERIFY(session().held());
        // The hold's update is the last one the server saw (under load the join's own
        // subscription may be recorded after the call is up, ahead of it).
        const auto lastSubscription = [&] {
            const QStringList seen = m_server->subscriptions();
            return seen.isEmpty() ? QString() : seen.last();
        };
        // The server notes a subscription change as the track id, a colon and 1 or 0. Hold must
        // therefore end in ":0" and resume in ":1", both for the same track.
        QTRY_COMPARE(lastSubscription(), track + u":0"_qs);
        // Keeps the call on hold for at least 200 ms, which the report gives in seconds: hence the
        // check for 0.2 or more below.
        QTest::qWait(200);
        test::await(m_session->resume(true));
        QVERIFY(!session().held());
        QTRY_COMPARE(lastSubscription(), track + u":1"_qs);
        QVERIFY(!session().room().microphoneEnabled()); // muted before the hold, still muted
        const auto report = m_session->qualityReport();
        QVERIFY(report.has_value());
        QVERIFY(report->seconds.has_value());
        QVERIFY(report->seconds->held.value_or(0) >= 0.2);
        QVERIFY(report->sdk.has_value());
    }

    void reconnectsAndReports()
    {
        joinCall();
        // Set before the connection drops, so that the retries use these short delays and the
        // return fits within the 10-second wait.
        session().room().setReconnectDelays({0, 100});
        m_server->dropConnection();
        QTRY_VERIFY_WITH_TIMEOUT(m_log.entries.contains(u"reconnected sip"_qs), 10000);
        // One drop gives one "reconnecting" entry, and the session must still be open after coming
        // back.
        QCOMPARE(m_log.entries.count(u"reconnecting"_qs), 1);
        QVERIFY(!m_session->closed());
    }

    void disconnectReasonsInSnakeCase_data()
    {
        // The number is what the server sends as its reason for ending the connection; the
        // expected text is the whole log entry, prefix included.
        QTest::addColumn<int>("reason");
        QTest::addColumn<QString>("expected");
        QTest::newRow("removed") << 4 << u"disconnected participant_removed"_qs;
        QTest::newRow("room deleted") << 5 << u"disconnected room_deleted"_qs;
        QTest::newRow("shutdown") << 3 << u"disconnected server_shutdown"_qs;
        QTest::newRow("no reason") << 0 << u"disconnected unknown"_qs;
    }

    void disconnectReasonsInSnakeCase()
    {
        QFETCH(int, reason);
        QFETCH(QString, expected);
        joinCall();
        m_server->disconnectClient(reason);
        QTRY_VERIFY(m_session->closed());
        // Comparing the filtered list with a single item checks the wording and also that the end
        // of the call was reported just once.
        QCOMPARE(m_log.entries.filter(u"disconnected"_qs), QStringList{expected});
        // An end that comes from the server must also take the session off the adapter's count,
        // with no close() from this side.
        QCOMPARE(m_media->sessions(), 0);
    }

    void operationsAfterCloseFail()
    {
        joinCall();
        QVERIFY(m_session->close());
        // The second close returns false: the session was already closed. Cleanup relies on this
        // result.
        QVERIFY(!m_session->close());
        try {
            test::await(m_session->setMuted(true));
            QFAIL("accepted");
        } catch (const MediaRoomError &error) {
            QCOMPARE(error.description(), u"The call has ended."_qs);
        }
        // Closing and leaving the room are separate steps: disconnect still has to work on a
        // closed session, and a second call must do no harm.
        m_session->disconnect();
        m_session->disconnect();
        QTRY_VERIFY(m_server->clientLeft());
    }

    void overlappingCallsShareTheEngineAndHearDeviceChanges()
    {
        joinCall();
        StubMediaServer secondServer; // the stand-in plays one room with one client
        QVERIFY(secondServer.listen());
        secondServer.addSipParticipant(u"sip-call-2"_qs);
        // Declared before the second session, so it is destroyed after it and the callbacks keep a
        // valid target.
        EventLog second;
        auto other = test::await(m_media->join(secondServer.url().toString(), secondServer.token(u"mac"_qs),
                                               std::nullopt, second.events(), std::nullopt, std::nullopt));
        QCOMPARE(m_media->sessions(), 2);
        QVERIFY(m_media->engineOn());
        m_media->announceDevicesChanged();
        QTRY_COMPARE(m_log.entries.count(u"devices"_qs), 1);
        QTRY_COMPARE(second.entries.count(u"devices"_qs), 1);
        // The engine belongs to both calls. Closing the first takes the count from 2 to 1 and must
        // leave the engine on; only the second close, from 1 to 0, turns it off.
        QVERIFY(m_session->close());
        QCOMPARE(m_media->sessions(), 1);
        QVERIFY(m_media->engineOn());
        QVERIFY(other->close());
        other->disconnect();
        QCOMPARE(m_media->sessions(), 0);
        QCOMPARE(m_media->deviceEventCount(), 0);
        QVERIFY(!m_media->engineOn());
    }

    void joinCancelledWhileConnectingFailsAtOnce()
    {
        m_server = std::make_unique<StubMediaServer>();
        QVERIFY(m_server->listen());
        m_server->addSipParticipant(u"sip-call-1"_qs);
        m_media = std::make_unique<LiveKitMedia>(GstRoomEngine::shared, toneRoute());
        CancellationToken cancellation;
        // Cancels at the moment the server sees the client, while join is still under way. The
        // lambda holds a copy of the token, so copies have to share one state for this to reach
        // the join.
        connect(m_server.get(), &StubMediaServer::clientJoined, this, [cancellation] { cancellation.cancel(); });
        QElapsedTimer clock;
        clock.start();
        QVERIFY_THROWS_EXCEPTION(
            CancelledError,
            test::await(m_media->join(m_server->url().toString(), m_server->token(u"mac"_qs), std::nullopt,
                                      m_log.events(), std::nullopt, std::nullopt, cancellation)));
        // The join ends as soon as the room is left, not when some time limit runs out.
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(m_media->sessions(), 0);
        QCOMPARE(m_media->deviceEventCount(), 0);
        // A join that never produced a session must not have made any callback either.
        QVERIFY(m_log.entries.isEmpty());
    }

    void engineThatCannotStartLeavesNoSession()
    {
        AudioRoute route = toneRoute();
        // GStreamer has no element of this name, so the audio engine cannot start. The failed join
        // must leave neither a session nor a device event count behind. The adapter is local, so
        // cleanup finds its members empty.
        route.captureElement = u"no-such-source"_qs;
        LiveKitMedia media(GstRoomEngine::shared, route);
        EventLog log;
        QVERIFY_THROWS_EXCEPTION(MediaRoomError,
                                 test::await(media.join(u"http://127.0.0.1:9"_qs, u"t"_qs, std::nullopt, log.events(),
                                                        std::nullopt, std::nullopt)));
        QCOMPARE(media.sessions(), 0);
        QCOMPARE(media.deviceEventCount(), 0);
    }
};

OSTRANE_TEST_MAIN(TestMediaRoomSession)
#include "tst_MediaRoomSession.moc"
