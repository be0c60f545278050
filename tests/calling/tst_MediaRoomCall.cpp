// Real calls on loopback: our room client against the stand-in media server, both on webrtcbin.

#include "calling/mediaroom/peer/SdpMedia.h"
#include "calling/mediaroom/room/MediaRoom.h"
#include "support/Await.h"
#include "support/QuietPeriod.h"
#include "support/TestRegistry.h"
#include "support/audio/PrivateSoundServer.h"
#include "support/audio/SpeechLike.h"
#include "support/audio/WavRecording.h"
#include "support/media/StubMediaServer.h"

#include <mediaroom/proto/room_signal.pb.h>

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkDatagram>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QUdpSocket>

#include <gst/gst.h>

#include <atomic>
#include <cstring>
#include <limits>
#include <optional>

using namespace ostrane;
using ostrane::test::StubMediaServer;

namespace {
constexpr double audible = -40; // dBFS; the tones play at about −10
constexpr double silent = -90;
constexpr double echoCancelled = -22; // dBFS heard of a tone played at about −11
constexpr double quietVoicePeak = 0.03; // about −30 dBFS
constexpr double quietVoiceRaised = -24; // dBFS heard of it raised
constexpr auto sipIdentity = "sip-0a1b";

/// Whether a UDP socket of this process is bound to `port` (the kernel's socket table, matched
/// to this process's open sockets).
bool ownsUdpPort(quint16 port)
{
    QSet<QString> inodes;
    const QDir fds(u"/proc/self/fd"_qs);
    for (const QFileInfo &fd : fds.entryInfoList(QDir::System | QDir::NoDotAndDotDot)) {
        const QString target = fd.symLinkTarget().section(u'/', -1);
        if (target.startsWith(u"socket:["_qs))
            inodes.insert(target.mid(8).chopped(1));
    }
    for (const QString &table : {u"/proc/self/net/udp"_qs, u"/proc/self/net/udp6"_qs}) {
        QFile file(table);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        file.readLine(); // the heading
        while (!file.atEnd()) {
            const QStringList fields = QString::fromLatin1(file.readLine()).split(u' ', Qt::SkipEmptyParts);
            if (fields.size() > 9 && fields.at(1).section(u':', 1).toUInt(nullptr, 16) == port
                && inodes.contains(fields.at(9)))
                return true;
        }
    }
    return false;
}

/// Holds up, for as long as it lives, every SCTP association's start right after it sent its
/// first packet and before it marks itself connecting (where its thread can be preempted on a
/// busy machine): the far side's answer comes in meanwhile. Found through the association's
/// debug message of that moment.
class SctpStartStall
{
public:
    SctpStartStall()
    {
        gst_debug_set_threshold_for_name("sctpassociation", GST_LEVEL_DEBUG);
        addLogFunction(stall, &m_stalls);
        removeLogFunction(gst_debug_log_default);
    }
    ~SctpStartStall()
    {
        addLogFunction(gst_debug_log_default, nullptr);
        removeLogFunction(stall);
        gst_debug_unset_threshold_for_name("sctpassociation");
    }
    SctpStartStall(const SctpStartStall &) = delete;
    SctpStartStall &operator=(const SctpStartStall &) = delete;

    int stalls() const { return m_stalls; }

private:
    std::atomic_int m_stalls = 0;

    static void stall(GstDebugCategory *, GstDebugLevel, const gchar *, const gchar *, gint, GObject *,
                      GstDebugMessage *message, gpointer data)
    {
        const gchar *text = gst_debug_message_get(message);
        if (text && std::strstr(text, "PMTUD disabled")) {
            ++*static_cast<std::atomic_int *>(data);
            QThread::msleep(100);
        }
    }
    // The functions' macros compare a function pointer with a data pointer.
    static void addLogFunction(GstLogFunction function, gpointer data)
    {
        (gst_debug_add_log_function)(function, data, nullptr);
    }
    static void removeLogFunction(GstLogFunction function) { (gst_debug_remove_log_function)(function); }
};

/// Keep-alive figures the stand-in's join names, in seconds.
struct KeepAlive {
    int interval = 5;
    int timeout = 15;
};
} // namespace

class TestMediaRoomCall : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<StubMediaServer> m_server;
    std::unique_ptr<MediaRoom> m_room;
    std::unique_ptr<test::PrivateSoundServer> m_sound;
    double m_heard = -200;

    static AudioRoute testRoute()
    {
        AudioRoute route;
        route.captureElement = u"audiotestsrc is-live=true wave=sine freq=300 volume=0.4"_qs;
        route.playbackElement = u"level post-messages=true interval=50000000 ! fakesink sync=false"_qs;
        return route;
    }

    void joinCall(const AudioRoute &route = testRoute(), KeepAlive keepAlive = {}, bool publish = true)
    {
        m_server = std::make_unique<StubMediaServer>();
        QVERIFY(m_server->listen());
        m_server->setKeepAlive(keepAlive.interval, keepAlive.timeout);
        m_server->addSipParticipant(QString::fromLatin1(sipIdentity), {{u"sip.callStatus"_qs, u"ringing"_qs}});
        m_room = std::make_unique<MediaRoom>(route);
        m_room->setReconnectDelays({0, 100, 300});
        m_heard = -200;
        connect(m_room.get(), &MediaRoom::remoteAudioLevel, this, [this](double db) { m_heard = db; });
        test::await(m_room->connect(m_server->url(), m_server->token(u"mac-user"_qs)));
        if (publish)
            test::await(m_room->setMicrophoneEnabled(true));
    }

    /// What the client plays comes straight back into its microphone: a pure echo path.
    static AudioRoute echoPathRoute(bool voiceProcessing)
    {
        AudioRoute route;
        route.captureElement = u"interaudiosrc channel=echo-path"_qs;
        route.playbackElement = u"level post-messages=true interval=50000000 ! interaudiosink channel=echo-path"_qs;
        route.voiceProcessing = voiceProcessing;
        return route;
    }

    /// The same through a sound server of the test's own, with the app's own capture and playback
    /// elements: the speaker is a null sink whose monitor is the microphone. None without a server.
    std::optional<AudioRoute> soundServerEchoPath(bool voiceProcessing)
    {
        m_sound = std::make_unique<test::PrivateSoundServer>();
        if (!m_sound->isRunning() || m_sound->addSpeaker(u"echo_speaker"_qs, u"Echo speaker"_qs) < 0)
            return std::nullopt;
        return echoPathThrough(*m_sound, voiceProcessing);
    }

    /// The echo path through the speaker "echo_speaker" of `sound`.
    static AudioRoute echoPathThrough(const test::PrivateSoundServer &sound, bool voiceProcessing)
    {
        return soundServerRoute(sound, u"echo_speaker.monitor"_qs, u"echo_speaker"_qs, voiceProcessing);
    }

    /// The app's own capture and playback elements on `sound`, recording `input` and playing to
    /// `output`.
    static AudioRoute soundServerRoute(const test::PrivateSoundServer &sound, const QString &input,
                                       const QString &output, bool voiceProcessing)
    {
        AudioRoute route;
        const QString server = u" server=\"%1\""_qs.arg(sound.address());
        route.captureElement += server;
        route.playbackElement = u"level post-messages=true interval=50000000 ! "_qs + route.playbackElement + server;
        route.input = input;
        route.output = output;
        route.voiceProcessing = voiceProcessing;
        return route;
    }

    /// The median level, over a second, of what the SIP side hears (dBFS).
    double heardOverASecond() const
    {
        QList<double> levels;
        for (int i = 0; i < 11; ++i) {
            QTest::qWait(100);
            levels.append(m_server->heardLevel());
        }
        std::sort(levels.begin(), levels.end());
        return levels.at(levels.size() / 2);
    }

    /// Waits, at most `ms`, for a second in which what the SIP side hears stays below (or,
    /// when !below, above) `level`; the last second's median. (QTRY counts its own steps, not
    /// the seconds each reading takes.)
    double heardSettles(double level, bool below, int ms) const
    {
        const QDeadlineTimer deadline(ms);
        double heard = heardOverASecond();
        while ((below ? heard >= level : heard <= level) && !deadline.hasExpired())
            heard = heardOverASecond();
        return heard;
    }

private Q_SLOTS:
    void cleanup()
    {
        m_room.reset();
        m_server.reset();
        m_sound.reset();
    }

    void joinsAndHearsBothWays()
    {
        joinCall();
        QCOMPARE(m_room->connectionState(), MediaRoom::ConnectionState::connected);
        QCOMPARE(m_server->lastIdentity(), u"mac-user"_qs);
        const auto participants = m_room->remoteParticipants();
        QCOMPARE(participants.size(), 1);
        QCOMPARE(participants.first().kind, RoomParticipant::Kind::sip);
        QCOMPARE(participants.first().attributes.value(u"sip.callStatus"_qs), u"ringing"_qs);
        QCOMPARE(m_room->microphoneTrack(), m_server->clientTrackSid());
        QTRY_VERIFY_WITH_TIMEOUT(m_server->heardLevel() > audible, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(m_heard > audible, 5000);
    }

    void serverFiguresOutOfRangeAreHarmless()
    {
        // Keep-alive figures too large for the timers' milliseconds.
        joinCall(testRoute(), {std::numeric_limits<int>::max(), std::numeric_limits<int>::max()});
        QTRY_VERIFY_WITH_TIMEOUT(m_heard > audible, 5000);
        m_room.reset();

        // Pongs naming pings that were never sent, and candidates for media sections that do not exist.
        joinCall(testRoute(), {1, 15});
        QTRY_VERIFY_WITH_TIMEOUT(!m_server->reportedRoundTrips().isEmpty(), 5000);
        m_server->sendPong(std::numeric_limits<qint64>::min());
        m_server->sendPong(QDateTime::currentMSecsSinceEpoch() + 86'400'000);
        for (const int mline : {-1, 9999})
            m_server->sendSubscriberCandidate(mline, u"candidate:1 1 UDP 2122252543 127.0.0.1 9 typ host"_qs);
        const qsizetype pings = m_server->reportedRoundTrips().size();
        QTRY_VERIFY_WITH_TIMEOUT(m_server->reportedRoundTrips().size() >= pings + 2, 5000);
        for (const qint64 rtt : m_server->reportedRoundTrips())
            QVERIFY2(rtt >= 0 && rtt < 60'000, qPrintable(QString::number(rtt)));
        QCOMPARE(m_room->connectionState(), MediaRoom::ConnectionState::connected);
        m_heard = -200;
        QTRY_VERIFY_WITH_TIMEOUT(m_heard > audible, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(m_server->heardLevel() > audible, 5000);
    }

    void refusesABadToken()
    {
        m_server = std::make_unique<StubMediaServer>();
        QVERIFY(m_server->listen());
        MediaRoom room({});
        QVERIFY_THROWS_EXCEPTION(MediaRoomError, test::await(room.connect(m_server->url(), u"not-a-token"_qs)));
        QCOMPARE(room.connectionState(), MediaRoom::ConnectionState::disconnected);
    }

    void joinsOverTlsOnlyWithATrustedCertificate()
    {
        // A call record names its room with wss://: the signalling goes over TLS and the
        // server's certificate must check out.
        StubMediaServer server(StubMediaServer::Transport::Secure);
        QVERIFY(server.listen());
        QCOMPARE(server.url().scheme(), u"wss"_qs);
        server.addSipParticipant(QString::fromLatin1(sipIdentity));

        MediaRoom untrusting(testRoute());
        QVERIFY_THROWS_EXCEPTION(MediaRoomError,
                                 test::await(untrusting.connect(server.url(), server.token(u"mac"_qs))));
        QCOMPARE(server.joins(), 0);

        const QSslConfiguration original = QSslConfiguration::defaultConfiguration();
        auto restore = qScopeGuard([original] { QSslConfiguration::setDefaultConfiguration(original); });
        QSslConfiguration trusting = original;
        trusting.setCaCertificates(server.caCertificates());
        QSslConfiguration::setDefaultConfiguration(trusting);
        MediaRoom room(testRoute());
        test::await(room.connect(server.url(), server.token(u"mac"_qs)));
        QCOMPARE(room.connectionState(), MediaRoom::ConnectionState::connected);
        QCOMPARE(server.lastIdentity(), u"mac"_qs);
    }

    void sendsKeypadDigitsOnTheReliableChannel()
    {
        joinCall();
        test::await(m_room->publishDtmf(11, u"#"_qs));
        test::await(m_room->publishDtmf(5, u"5"_qs));
        QTRY_COMPARE_WITH_TIMEOUT(m_server->dtmf().size(), 2, 5000);
        QCOMPARE(m_server->dtmf().at(0).code, 11u);
        QCOMPARE(m_server->dtmf().at(0).digit, u"#"_qs);
        QCOMPARE(m_server->dtmf().at(0).sequence, 1u);
        QCOMPARE(m_server->dtmf().at(1).code, 5u);
        QCOMPARE(m_server->dtmf().at(1).sequence, 2u);
    }

    void keysLeaveInTheOrderTheyWerePressed()
    {
        // The first key brings the channel and waits for it to open. The second comes once the
        // media threads have opened it (the main thread sleeps from the server's answer on),
        // before the first has been woken: it goes after it.
        joinCall();
        QSignalSpy answered(m_room.get(), &MediaRoom::publisherAnswered);
        auto first = m_room->publishDtmf(4, u"4"_qs);
        const QDeadlineTimer deadline(10'000);
        while (answered.isEmpty() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QVERIFY(!answered.isEmpty());
        QThread::msleep(1500);
        auto second = m_room->publishDtmf(2, u"2"_qs);
        test::await(std::move(first));
        test::await(std::move(second));
        QTRY_COMPARE_WITH_TIMEOUT(m_server->dtmf().size(), 2, 5000);
        QCOMPARE(m_server->dtmf().at(0).digit, u"4"_qs);
        QCOMPARE(m_server->dtmf().at(1).digit, u"2"_qs);
    }

    void dataChannelsOpenWithTheFirstKey_data()
    {
        QTest::addColumn<bool>("keysWhilePublishing");
        QTest::addColumn<bool>("startHeldUp");
        QTest::newRow("keys after the microphone") << false << false;
        QTest::newRow("keys while the microphone is published") << true << false;
        QTest::newRow("the associations' start held up") << false << true;
    }

    void dataChannelsOpenWithTheFirstKey()
    {
        // A call without keys offers no data section (no association, whose timer wakes every
        // 10 ms, runs for it); the first key brings the channels in an offer of its own, and
        // neither that key nor the audio is lost on the way, even when the far side's answer
        // to an association's first packet comes before that association is ready for it.
        QFETCH(bool, keysWhilePublishing);
        QFETCH(bool, startHeldUp);
        std::optional<SctpStartStall> stall;
        if (startHeldUp)
            stall.emplace();
        joinCall(testRoute(), {}, false);
        const auto offeredKinds = [this] {
            QStringList kinds;
            for (const SdpMedia &media : SdpMedia::parse(m_server->clientOffer()))
                kinds.append(media.kind);
            return kinds;
        };
        std::optional<QCoro::Task<>> publishing;
        if (keysWhilePublishing) {
            publishing = m_room->setMicrophoneEnabled(true);
        } else {
            test::await(m_room->setMicrophoneEnabled(true));
            QTRY_VERIFY_WITH_TIMEOUT(m_server->heardLevel() > audible, 5000);
            QCOMPARE(offeredKinds(), QStringList{u"audio"_qs});
        }
        auto first = m_room->publishDtmf(1, u"1"_qs);
        auto second = m_room->publishDtmf(2, u"2"_qs);
        if (publishing)
            test::await(std::move(*publishing));
        test::await(std::move(first));
        test::await(std::move(second));
        test::await(m_room->publishDtmf(3, u"3"_qs));
        QTRY_COMPARE_WITH_TIMEOUT(m_server->dtmf().size(), 3, 5000);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(m_server->dtmf().at(i).digit, QString::number(i + 1));
            QCOMPARE(m_server->dtmf().at(i).sequence, quint32(i + 1));
        }
        QCOMPARE(offeredKinds(), (QStringList{u"audio"_qs, u"application"_qs}));
        if (stall)
            QCOMPARE(stall->stalls(), 2); // our association and the far side's
        QSignalSpy heard(m_server.get(), &StubMediaServer::heard);
        QTRY_VERIFY_WITH_TIMEOUT(heard.size() > 2 && heard.last().first().toDouble() > audible, 5000);
    }

    void muteSilencesWhatTheSipSideHears()
    {
        joinCall();
        QTRY_VERIFY_WITH_TIMEOUT(m_server->heardLevel() > audible, 5000);
        test::await(m_room->setMicrophoneEnabled(false));
        QTRY_VERIFY(m_server->clientMuted());
        QTRY_VERIFY_WITH_TIMEOUT(m_server->heardLevel() < silent, 5000);
        test::await(m_room->setMicrophoneEnabled(true));
        QTRY_VERIFY(!m_server->clientMuted());
        QTRY_VERIFY_WITH_TIMEOUT(m_server->heardLevel() > audible, 5000);
    }

    void raisesAQuietVoice_data()
    {
        QTest::addColumn<bool>("voiceProcessing");
        QTest::newRow("voice processing") << true;
        QTest::newRow("none") << false;
    }

    void raisesAQuietVoice()
    {
        // Someone speaking far from the microphone, through the sound server: the SIP side hears
        // the voice raised toward a speaking level with voice processing, and as it came without.
        QFETCH(bool, voiceProcessing);
        m_sound = std::make_unique<test::PrivateSoundServer>();
        if (!m_sound->isRunning() || m_sound->addSpeaker(u"talker"_qs, u"Talker"_qs) < 0
            || m_sound->addSpeaker(u"call_speaker"_qs, u"Call speaker"_qs) < 0)
            QSKIP(qPrintable(m_sound->problem()));
        QTemporaryDir folder;
        QFile voice(folder.filePath(u"voice.wav"_qs));
        constexpr int rate = 16000;
        QVERIFY(voice.open(QIODevice::WriteOnly));
        voice.write(test::wavRecording(
            1, 30, [](qint64 frame, int) { return quietVoicePeak * test::speechLike(frame, rate); }, rate));
        voice.close();
        QProcess talker;
        talker.start(u"paplay"_qs, {u"--server="_qs + m_sound->address(), u"--device=talker"_qs, voice.fileName()});
        QVERIFY2(talker.waitForStarted(), "paplay is not installed");
        // The SIP side's tone plays to a speaker of its own, out of the microphone.
        joinCall(soundServerRoute(*m_sound, u"talker.monitor"_qs, u"call_speaker"_qs, voiceProcessing));
        QTRY_VERIFY_WITH_TIMEOUT(m_server->heardLevel() > silent, 5000);
        // Syllables with gaps between them: the loudest the SIP side hears of them.
        if (voiceProcessing) {
            QTRY_VERIFY2_WITH_TIMEOUT(m_server->heardLevel() > quietVoiceRaised,
                                      qPrintable(QString::number(m_server->heardLevel())), 15000);
        } else {
            double loudest = -200;
            const QDeadlineTimer threeSeconds(3000);
            while (!threeSeconds.hasExpired()) {
                QTest::qWait(20);
                loudest = std::max(loudest, m_server->heardLevel());
            }
            QVERIFY2(loudest > silent && loudest < quietVoiceRaised - 10, qPrintable(QString::number(loudest)));
        }
        talker.kill();
        talker.waitForFinished();
    }

    void cancelsTheEchoOfWhatItPlays_data()
    {
        QTest::addColumn<bool>("voiceProcessing");
        QTest::addColumn<bool>("soundServer");
        QTest::newRow("on") << true << false;
        QTest::newRow("off") << false << false;
        // The canceller matches what is captured with what was played by their times: the
        // capture's times and the playback's delay as the sound server's elements give them.
        QTest::newRow("on, through the sound server") << true << true;
        QTest::newRow("off, through the sound server") << false << true;
    }

    void cancelsTheEchoOfWhatItPlays()
    {
        QFETCH(bool, voiceProcessing);
        QFETCH(bool, soundServer);
        std::optional<AudioRoute> route = echoPathRoute(voiceProcessing);
        if (soundServer) {
            route = soundServerEchoPath(voiceProcessing);
            if (!route)
                QSKIP(qPrintable(m_sound->problem()));
        }
        joinCall(*route);
        QTRY_VERIFY_WITH_TIMEOUT(m_heard > audible, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(m_server->heardLevel() > silent, 5000); // the echo goes out
        // The canceller needs a moment to learn the path; then the SIP side hears much less of
        // its own tone (noise suppression alone takes about 6 dB off), while without
        // processing it comes back at full strength (about −11 dBFS).
        const double heard =
            voiceProcessing ? heardSettles(echoCancelled, true, 25000) : heardSettles(-20, false, 25000);
        QVERIFY2(voiceProcessing ? heard < echoCancelled : heard > -20, qPrintable(QString::number(heard)));
    }

    void cancelsTheEchoAfterHoldAndResume()
    {
        // After a resume the SIP side's audio comes on a new stream: the canceller must still
        // hear it as what is played, so that its echo stays out of what the SIP side hears.
        joinCall(echoPathRoute(true));
        QTRY_VERIFY_WITH_TIMEOUT(m_heard > audible, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(m_server->heardLevel() > silent, 5000); // the echo goes out
        const double before = heardSettles(echoCancelled, true, 25000);
        QVERIFY2(before < echoCancelled, qPrintable(QString::number(before)));
        const QString track = m_server->sipTrackSid();
        for (int round = 1; round <= 2; ++round) {
            test::await(m_room->setSubscribed(track, false));
            QTRY_COMPARE(m_server->subscriptions().size(), 2 * round - 1);
            // Nothing audible is played any more: silence, or (one stream alone) nothing at all.
            QTest::qWait(300); // what was on its way has played
            m_heard = -200;
            test::quietPeriod(500); // the loudest heard in half a second is the check
            QVERIFY2(m_heard < audible, qPrintable(QString::number(m_heard)));

            test::await(m_room->setSubscribed(track, true));
            QTRY_VERIFY_WITH_TIMEOUT(m_heard > audible, 5000); // played, so back in the microphone
            const double after = heardSettles(echoCancelled, true, 10000);
            QVERIFY2(after < echoCancelled, qPrintable(u"round %1: %2 dBFS"_qs.arg(round).arg(after)));
        }
    }

    void refusesTheServersDataChannels()
    {
        // The server's data channels carry nothing the client reads: its answers refuse their
        // section (port 0, out of the bundle), so no association runs for them, while the audio
        // goes both ways, also after a re-offer (hold and resume).
        joinCall();
        const auto dataRefused = [this] {
            const QString answer = m_server->clientAnswer();
            const QList<SdpMedia> sections = SdpMedia::parse(answer);
            const auto data = std::find_if(sections.begin(), sections.end(),
                                           [](const SdpMedia &media) { return media.kind == u"application"_qs; });
            const QRegularExpression bundle(u"a=group:BUNDLE ([^\r\n]*)"_qs);
            return data != sections.end() && data->port == 0
                && !bundle.match(answer).captured(1).split(u' ').contains(data->mid);
        };
        QTRY_VERIFY_WITH_TIMEOUT(m_heard > audible, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(m_server->heardLevel() > audible, 5000);
        QVERIFY2(dataRefused(), qPrintable(m_server->clientAnswer()));
        const qsizetype requests = m_server->subscriptions().size();
        const QString track = m_server->sipTrackSid();
        test::await(m_room->setSubscribed(track, false));
        test::await(m_room->setSubscribed(track, true));
        QTRY_COMPARE(m_server->subscriptions().size(), requests + 2);
        m_heard = -200;
        QTRY_VERIFY_WITH_TIMEOUT(m_heard > audible, 10000);
        QVERIFY2(dataRefused(), qPrintable(m_server->clientAnswer()));
        QCOMPARE(m_room->connectionState(), MediaRoom::ConnectionState::connected);
    }

    void unsubscribingAndSubscribingAgain()
    {
        // Hold and resume: the SIP side's audio stops and comes back, as heard, twice over.
        joinCall();
        QSignalSpy subscribed(m_room.get(), &MediaRoom::trackSubscribed);
        QTRY_VERIFY_WITH_TIMEOUT(m_heard > audible, 5000);
        const QString track = m_server->sipTrackSid();
        for (int round = 1; round <= 2; ++round) {
            test::await(m_room->setSubscribed(track, false));
            QTRY_COMPARE(m_server->subscriptions().size(), 2 * round - 1);
            QCOMPARE(m_server->subscriptions().last(), track + u":0"_qs);
            const qsizetype announced = subscribed.size();
            // What was on its way plays out first (longer on a loaded machine); then half a
            // second goes by without a sound.
            const auto silentWindow = [this] {
                m_heard = -200;
                test::quietPeriod(500);
                return m_heard < audible;
            };
            QVERIFY2(QTest::qWaitFor(silentWindow, 10000), qPrintable(QString::number(m_heard)));
            QCOMPARE(subscribed.size(), announced);

            test::await(m_room->setSubscribed(track, true));
            QTRY_VERIFY_WITH_TIMEOUT(m_heard > audible, 5000);
            QTRY_COMPARE_WITH_TIMEOUT(subscribed.size(), announced + 1, 5000);
            QCOMPARE(subscribed.last().at(1).toString(), track);
        }
    }

    void publisherOfferIsConformant()
    {
        // What a browser engine needs to take our audio: Opus in two channels with its
        // parameters, the stream tied to the track of the add-track request, and the
        // media-id and audio-level header extensions.
        joinCall();
        const QString offer = m_server->clientOffer();
        QVERIFY(!m_server->clientTrackCid().isEmpty());
        for (const QString &line :
             {u"a=rtpmap:111 OPUS/48000/2"_qs, u"a=fmtp:111 minptime=10;useinbandfec=1"_qs,
              u"urn:ietf:params:rtp-hdrext:ssrc-audio-level"_qs, u"urn:ietf:params:rtp-hdrext:sdes:mid"_qs}) {
            QVERIFY2(offer.contains(line, Qt::CaseInsensitive), qPrintable(line + u"\n"_qs + offer));
        }
        const QList<SdpMedia> sections = SdpMedia::parse(offer);
        const auto audio = std::find_if(sections.begin(), sections.end(),
                                        [](const SdpMedia &media) { return media.kind == u"audio"_qs; });
        QVERIFY(audio != sections.end());
        QVERIFY2(audio->trackId == m_server->clientTrackCid(), qPrintable(offer));
        const QRegularExpression msid(u"a=msid:\\S+ (\\S+)\r\n"_qs);
        QCOMPARE(msid.match(offer).captured(1), m_server->clientTrackCid());
        const QRegularExpression ssrc(u"a=ssrc:\\d+ msid:\\S+ (\\S+)\r\n"_qs);
        QCOMPARE(ssrc.match(offer).captured(1), m_server->clientTrackCid());
    }

    void packetsCarryTheLevelOfWhatIsSent()
    {
        // The audio-level header extension (−dBov) as the server reads it off each packet: the
        // level of what the SIP side hears, and silence from a muted microphone (the level
        // element reads digital silence as −59 dBov).
        joinCall();
        const QRegularExpression extmap(u"a=extmap:1 urn:ietf:params:rtp-hdrext:ssrc-audio-level"_qs);
        QVERIFY2(extmap.match(m_server->clientOffer()).hasMatch(), qPrintable(m_server->clientOffer()));
        QTRY_VERIFY_WITH_TIMEOUT(m_server->heardLevel() > audible, 5000);
        const auto matchesWhatIsHeard = [this] {
            return qAbs(m_server->heardLevelIndication() + m_server->heardLevel()) <= 3;
        };
        QTRY_VERIFY2_WITH_TIMEOUT(
            matchesWhatIsHeard(),
            qPrintable(
                u"indicated %1, heard %2 dBFS"_qs.arg(m_server->heardLevelIndication()).arg(m_server->heardLevel())),
            5000);
        test::await(m_room->setMicrophoneEnabled(false));
        QTRY_VERIFY_WITH_TIMEOUT(m_server->heardLevelIndication() >= 59, 5000);
        test::await(m_room->setMicrophoneEnabled(true));
        QTRY_VERIFY_WITH_TIMEOUT(m_server->heardLevel() > audible, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(matchesWhatIsHeard(), 5000);
    }

    void unusableSignallingEndsTheCall_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("atJoin"); // else during the call
        QTest::newRow("answer refuses our audio") << u"refused audio"_qs << false;
        QTest::newRow("offer without Opus") << u"no opus"_qs << true;
        QTest::newRow("offer that is no SDP") << u"no sdp"_qs << true;
        QTest::newRow("unreadable frame") << u"frame"_qs << false;
        QTest::newRow("unreadable candidate") << u"candidate"_qs << false;
    }

    void unusableSignallingEndsTheCall()
    {
        // Whatever the server sends, webrtcbin never sees what it cannot take: the call ends
        // with a media failure, the server hears that we left, and the process goes on.
        QFETCH(QString, fault);
        QFETCH(bool, atJoin);
        m_server = std::make_unique<StubMediaServer>();
        QVERIFY(m_server->listen());
        m_server->addSipParticipant(QString::fromLatin1(sipIdentity));
        m_server->setDescriptionFilter([fault](const QString &type, const QString &sdp) {
            QString out = sdp;
            if (fault == u"refused audio"_qs && type == u"answer"_qs)
                out.replace(QRegularExpression(u"m=audio \\d+"_qs), u"m=audio 0"_qs);
            else if (fault == u"no opus"_qs && type == u"offer"_qs)
                out.replace(QRegularExpression(u"OPUS/48000(/2)?"_qs, QRegularExpression::CaseInsensitiveOption),
                            u"PCMU/8000"_qs);
            else if (fault == u"no sdp"_qs && type == u"offer"_qs)
                out = u"v=0\r\nm=audio"_qs;
            return out;
        });
        m_room = std::make_unique<MediaRoom>(testRoute());
        QSignalSpy disconnected(m_room.get(), &MediaRoom::disconnected);
        if (atJoin) {
            try {
                test::await(m_room->connect(m_server->url(), m_server->token(u"mac-user"_qs)));
                QFAIL("joined");
            } catch (const MediaRoomError &error) {
                QCOMPARE(error.kindName(), u"mediaFailure"_qs);
            }
        } else {
            test::await(m_room->connect(m_server->url(), m_server->token(u"mac-user"_qs)));
            if (fault == u"frame"_qs) {
                m_server->sendRawFrame(QByteArray("\xff\xff\xff\xff", 4));
            } else if (fault == u"candidate"_qs) {
                media::wire::SignalResponse response;
                response.mutable_trickle()->set_candidateinit("{\"candidate\":");
                response.mutable_trickle()->set_target(media::wire::SUBSCRIBER);
                m_server->sendRawFrame(QByteArray::fromStdString(response.SerializeAsString()));
            }
            // Publishing fails when its answer is refused; the call ends either way.
            try {
                test::await(m_room->setMicrophoneEnabled(true));
            } catch (const MediaRoomError &) {
            }
            QTRY_COMPARE_WITH_TIMEOUT(disconnected.size(), 1, 5000);
            const auto error = disconnected.first().at(0).value<std::optional<MediaRoomError>>();
            QVERIFY(error.has_value());
            QCOMPARE(error->kindName(), u"mediaFailure"_qs);
        }
        QCOMPARE(m_room->connectionState(), MediaRoom::ConnectionState::disconnected);
        QTRY_VERIFY_WITH_TIMEOUT(m_server->clientLeft(), 5000);

        // The same room object joins the next call.
        m_server->setDescriptionFilter({});
        double heardSince = -200;
        connect(m_server.get(), &StubMediaServer::heard, this, [&heardSince](double db) { heardSince = db; });
        test::await(m_room->connect(m_server->url(), m_server->token(u"mac-user"_qs)));
        test::await(m_room->setMicrophoneEnabled(true));
        QTRY_VERIFY_WITH_TIMEOUT(heardSince > audible, 5000);
    }

    void rejoinsAfterADroppedConnection()
    {
        joinCall();
        QSignalSpy started(m_room.get(), &MediaRoom::reconnectStarted);
        QSignalSpy completed(m_room.get(), &MediaRoom::reconnectCompleted);
        m_server->dropConnection();
        QTRY_COMPARE_WITH_TIMEOUT(completed.size(), 1, 10000);
        QCOMPARE(started.size(), 1);
        QCOMPARE(m_server->joins(), 2);
        QCOMPARE(m_room->connectionState(), MediaRoom::ConnectionState::connected);
        QVERIFY(m_room->microphoneTrack().has_value());
        m_heard = -200;
        QTRY_VERIFY_WITH_TIMEOUT(m_server->heardLevel() > audible, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(m_heard > audible, 5000);
    }

    void lostSoundServerRejoinsOrEndsTheCall_data()
    {
        // What the devices are when the room is told the sound server may be back: a sound
        // server started anew (the route follows it, as a device chosen now), none (the room
        // tries once and waits again), or one without the chosen speaker (playback fails once
        // the SIP side's audio comes: every rejoin fails again at once).
        QTest::addColumn<bool>("restart");
        QTest::addColumn<bool>("withSpeaker");
        QTest::newRow("a new sound server") << true << true;
        QTest::newRow("no sound server") << false << false;
        QTest::newRow("the chosen speaker missing") << true << false;
    }

    void lostSoundServerRejoinsOrEndsTheCall()
    {
        QFETCH(bool, restart);
        QFETCH(bool, withSpeaker);
        const std::optional<AudioRoute> route = soundServerEchoPath(false);
        if (!route)
            QSKIP(qPrintable(m_sound->problem()));
        joinCall(*route);
        QTRY_VERIFY_WITH_TIMEOUT(m_heard > audible, 5000); // both streams on the server

        std::unique_ptr<test::PrivateSoundServer> replacement;
        QSignalSpy lost(m_room.get(), &MediaRoom::soundSystemLost);
        QSignalSpy started(m_room.get(), &MediaRoom::reconnectStarted);
        QSignalSpy completed(m_room.get(), &MediaRoom::reconnectCompleted);
        QSignalSpy disconnected(m_room.get(), &MediaRoom::disconnected);
        double heardSince = -200;
        connect(m_server.get(), &StubMediaServer::heard, this, [&heardSince](double db) { heardSince = db; });
        connect(m_room.get(), &MediaRoom::reconnectCompleted, this, [&] {
            heardSince = -200;
            m_heard = -200;
        });
        m_sound->kill();
        // The room waits in the call for the server instead of rejoining.
        QTRY_COMPARE_WITH_TIMEOUT(lost.size(), 1, 5000);
        QVERIFY(started.isEmpty());
        QCOMPARE(m_room->connectionState(), MediaRoom::ConnectionState::connected);
        if (restart) {
            replacement = std::make_unique<test::PrivateSoundServer>();
            if (!replacement->isRunning())
                QSKIP(qPrintable(replacement->problem()));
            AudioRoute devices = echoPathThrough(*replacement, false);
            if (withSpeaker) {
                replacement->addSpeaker(u"echo_speaker"_qs, u"Echo speaker"_qs);
            } else {
                replacement->addSpeaker(u"other_speaker"_qs, u"Other speaker"_qs);
                devices.input = u"other_speaker.monitor"_qs;
            }
            m_room->setRoute(devices);
        }
        // As the app's watch of the sound server says when its devices change.
        m_room->soundSystemChanged();
        QTRY_COMPARE(started.size(), 1);

        if (withSpeaker) {
            QTRY_COMPARE_WITH_TIMEOUT(completed.size(), 1, 10000);
            QCOMPARE(m_room->connectionState(), MediaRoom::ConnectionState::connected);
            // Both ways through the new server: the SIP side's tone played there comes back in at
            // our microphone.
            QTRY_VERIFY_WITH_TIMEOUT(m_heard > audible, 5000);
            QTRY_VERIFY_WITH_TIMEOUT(heardSince > audible, 5000);
            QCOMPARE(started.size(), 1);
            QVERIFY(disconnected.isEmpty());
            return;
        }
        if (!restart) {
            // Still no server: the attempt fails on it, and the room waits again, out of the
            // call, rather than going down its delays.
            QTRY_COMPARE_WITH_TIMEOUT(lost.size(), 2, 10000);
            test::quietPeriod(1500);
            QCOMPARE(started.size(), 1);
            QVERIFY(disconnected.isEmpty());
            QCOMPARE(m_server->joins(), 2);
            return;
        }
        // Every rejoin's audio fails again: the delays (three here) bound the rejoins, and the
        // call ends saying why rather than going on silent.
        QTRY_COMPARE_WITH_TIMEOUT(disconnected.size(), 1, 10000);
        const auto error = disconnected.first().at(0).value<std::optional<MediaRoomError>>();
        QVERIFY(error.has_value());
        QCOMPARE(error->kindName(), u"mediaFailure"_qs);
        QCOMPARE(m_room->connectionState(), MediaRoom::ConnectionState::disconnected);
        QVERIFY2(m_server->joins() <= 1 + 3, qPrintable(QString::number(m_server->joins())));
        QVERIFY2(started.size() <= 3, qPrintable(QString::number(started.size())));
    }

    void soundServerLostWhileLeavingIsIgnored()
    {
        const std::optional<AudioRoute> route = soundServerEchoPath(false);
        if (!route)
            QSKIP(qPrintable(m_sound->problem()));
        joinCall(*route);
        QTRY_VERIFY_WITH_TIMEOUT(m_heard > audible, 5000);
        QSignalSpy started(m_room.get(), &MediaRoom::reconnectStarted);
        QSignalSpy disconnected(m_room.get(), &MediaRoom::disconnected);
        // The pipelines log their failure as they hand it to the main thread; we leave before
        // that thread takes it.
        static std::atomic_bool failing = false;
        failing = false;
        static QtMessageHandler previous = nullptr;
        previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &text) {
            if (text.contains(u"pipeline error"_qs))
                failing = true;
            previous(type, context, text);
        });
        const auto restore = qScopeGuard([] { qInstallMessageHandler(previous); });
        m_sound->kill();
        const QDeadlineTimer deadline(5000);
        while (!failing && !deadline.hasExpired())
            QThread::yieldCurrentThread();
        QVERIFY(failing);
        test::await(m_room->disconnect());
        QTRY_VERIFY(m_server->clientLeft());
        test::quietPeriod(300);
        QCOMPARE(started.size(), 0);
        QCOMPARE(disconnected.size(), 1);
        QVERIFY(!disconnected.first().at(0).value<std::optional<MediaRoomError>>().has_value());
        QCOMPARE(m_server->joins(), 1);
    }

    void serverDisconnectCarriesItsReason_data()
    {
        QTest::addColumn<int>("reason");
        QTest::addColumn<QString>("kind");
        QTest::newRow("participant removed") << 4 << u"participantRemoved"_qs;
        QTest::newRow("room deleted") << 5 << u"roomDeleted"_qs;
        QTest::newRow("server shutdown") << 3 << u"serverShutdown"_qs;
        QTest::newRow("user rejected") << 12 << u"userRejected"_qs;
        QTest::newRow("no reason") << 0 << u"unknown"_qs;
    }

    void serverDisconnectCarriesItsReason()
    {
        QFETCH(int, reason);
        QFETCH(QString, kind);
        joinCall();
        QSignalSpy disconnected(m_room.get(), &MediaRoom::disconnected);
        m_server->disconnectClient(reason);
        QTRY_COMPARE(disconnected.size(), 1);
        const auto error = disconnected.first().at(0).value<std::optional<MediaRoomError>>();
        QVERIFY(error.has_value());
        QCOMPARE(error->kindName(), kind);
        QCOMPARE(m_room->connectionState(), MediaRoom::ConnectionState::disconnected);
    }

    void asksTheRouterForNoPortMapping()
    {
        // What a router's port mapping service hears: searches for it go to this group, from
        // every process on this machine, so only those sent from a socket of ours count.
        const QHostAddress group(u"239.255.255.250"_qs);
        QUdpSocket listener;
        QVERIFY(listener.bind(QHostAddress::AnyIPv4, 1900, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint));
        if (!listener.joinMulticastGroup(group))
            QSKIP("no multicast on this machine");
        QList<quint16> senders;
        connect(&listener, &QUdpSocket::readyRead, this, [&listener, &senders] {
            while (listener.hasPendingDatagrams()) {
                const QNetworkDatagram datagram = listener.receiveDatagram();
                if (datagram.data().startsWith("M-SEARCH") && ownsUdpPort(quint16(datagram.senderPort())))
                    senders.append(quint16(datagram.senderPort()));
            }
        });
        QUdpSocket own;
        own.writeDatagram("M-SEARCH * HTTP/1.1\r\nST: ostrane:test\r\n\r\n", group, 1900);
        if (!QTest::qWaitFor([&senders] { return !senders.isEmpty(); }, 2000))
            QSKIP("this machine's multicast does not come back to it");
        senders.clear();

        joinCall();
        QTRY_VERIFY_WITH_TIMEOUT(m_server->heardLevel() > audible, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(m_heard > audible, 5000);
        test::quietPeriod(500); // a search goes out as candidates are gathered, long before this
        QCOMPARE(senders, QList<quint16>());
    }

    void leavingTellsTheServer()
    {
        joinCall();
        test::await(m_room->disconnect());
        QTRY_VERIFY(m_server->clientLeft());
        QCOMPARE(m_room->connectionState(), MediaRoom::ConnectionState::disconnected);
    }
};

OSTRANE_TEST_MAIN(TestMediaRoomCall)
#include "tst_MediaRoomCall.moc"
