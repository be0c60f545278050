// Budgets of a call on loopback against the stand-in media server:
// - join (signalling, both connections, microphone published) to the first remote audio heard
//   within 500 ms;
// - an active call, with and without voice processing (our process only: the stand-in runs in a
//   process of its own), held for OSTRANE_BENCH_CALL_SECONDS (default 10), reported: a share of a
//   core is the host's as much as the call's, so its budget is the peer's below;
// - the call beside a peer softphone's (two linphonec on loopback), both through one private
//   sound server (its microphone a sine in real time), each figure the median of three calls
//   in turns: below the peer, in the same run, on every row where both do the same work (no
//   processing on either side; the peer's Opus at its 48 kHz, and asked for the 16 kHz band that
//   ours codes, though its sound streams stay at 48 kHz); the row of our voice processing beside
//   its echo canceller is reported only (other work); a row fails when either side heard nothing;
// - a call's figure counts only when the encoder sent a frame every 20 ms (within a tenth)
//   while it was measured: else the microphone did not feed it and the benchmark fails; a
//   row with voice processing fails when its elements are not installed; both streams' statistics
//   are read once a second while measured, as the app's call does;
// - what one wake-up of a sleeping thread costs this machine, beside which the calls' switches a
//   second are reported: a call wakes several threads for every 20 ms packet, and that cost is
//   the machine's (a few microseconds on most, tens under some hypervisors);
// - what encoding and decoding a second of the call's audio costs this machine (the call's own
//   Opus elements, as fast as one thread goes), beside which the calls' shares can be read
//   across machines;
// - added latency, mouth to ear through the stand-in, within 40 ms: a tone starts when the
//   sender's mute lifts, and the far side notes when it first hears it (levels every 2 ms);
// - the SIP side's sound through the app's own speaker on a private sound server, timed on the
//   speaker's monitor, so that what the playback holds is counted, with the 20 ms blocks of a
//   steady stretch that came silent (dropouts); it fails when nothing reached the speaker.
#include "CpuTime.h"
#include "PeerSoftphoneCall.h"
#include "calling/mediaroom/elements/GstSupport.h"
#include "calling/mediaroom/room/MediaRoom.h"
#include "calling/telemetry/StatsReport.h"
#include "support/Await.h"
#include "support/audio/PrivateSoundServer.h"
#include "support/audio/SoundRecording.h"
#include "support/audio/TestPipeline.h"
#include "support/media/StubMediaServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QSocketNotifier>
#include <QTest>
#include <QTimer>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <thread>
#include <utility>

using namespace ostrane;
using ostrane::test::StubMediaServer;

namespace {

constexpr double audible = -40; // dBFS
constexpr double silent = -60; // dBFS
constexpr auto standInArgument = "--stand-in";

/// The microphone, in the app's capture blocks of 20 ms (AudioRoute), in the format that the sound
/// server hands the app's capture (16 kHz mono: the server resamples, in its own process). A sine
/// made at 48 kHz and resampled here cost the process about 7 M instructions a second that a call
/// through the sound server does not.
const QString tone =
    u"audiotestsrc is-live=true wave=sine freq=300 volume=0.4 samplesperbuffer=320 ! audio/x-raw,rate=16000,channels=1"_qs;

/// How often the CPU rows' stand-in speaker reports what it hears: only to know that the call
/// plays (the app's own speaker reports nothing), so seldom enough not to count.
constexpr int measuredLevelIntervalMs = 1000;

void report(const char *name, double value, const char *unit, const char *budget, int decimals = 1)
{
    std::printf("RESULT : BenchMediaCall::%s: %.*f %s (budget %s)\n", name, decimals, value, unit, budget);
    std::fflush(stdout);
}

double median(QList<double> values)
{
    if (values.isEmpty())
        return qQNaN();
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

int callSeconds()
{
    bool valid = false;
    const int seconds = qEnvironmentVariableIntValue("OSTRANE_BENCH_CALL_SECONDS", &valid);
    return valid && seconds > 0 ? seconds : 10;
}

/// What a sound server's playback holds before a block is heard: the app's speaker with 20 ms
/// blocks and an 80 ms buffer reports 70-80 ms. A stand-in sink that reports none would starve the echo
/// canceller: its probe, 60 ms of jitter buffer behind the network, would hold every played block
/// unread, and the call would pay for the probe's growing store instead of for cancelling the far side.
constexpr qint64 soundServerPlaybackNs = 80'000'000;

/// A call's route with a tone for its microphone and levels of what it plays every levelIntervalMs.
/// outputLatencyNs: what the stand-in speaker holds before a block is heard (0: heard at once,
/// for the rows that time what is heard).
AudioRoute route(const QString &capture, int levelIntervalMs, qint64 outputLatencyNs = 0)
{
    AudioRoute route;
    route.captureElement = capture;
    route.playbackElement = u"level post-messages=true interval=%1 ! fakesink sync=true render-delay=%2"_qs
                                .arg(qint64(levelIntervalMs) * 1'000'000)
                                .arg(outputLatencyNs);
    return route;
}

/// One frame of 20 ms a packet.
constexpr double opusFramesPerSecond = 50;

/// The packets that the microphone's stream sent, by its statistics.
struct SentFrames {
    struct Reading {
        double seconds = 0;
        double packets = 0;
    };
    Reading last;

    void onReport(const StatsReport &report)
    {
        const auto outbound = report.first(u"outbound-rtp"_qs);
        if (!outbound)
            return;
        last = {StatsReport::seconds(*outbound), StatsReport::number(*outbound, u"packetsSent"_qs).value_or(0)};
    }
};

/// The CPU time a thread spends on each of its wake-ups, in microseconds: asleep until a timer
/// `rate` times a second for `seconds`, with nothing to do when it wakes. NaN when the thread did
/// not sleep (it fell behind its timers).
double cpuPerWakeUpUs(int rate, int seconds)
{
    const auto threadCpuNs = [] {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return double(now.tv_sec) * 1e9 + double(now.tv_nsec);
    };
    const int wakeUps = rate * seconds;
    double cpuNs = 0;
    int slept = 0;
    std::thread sleeper([&] {
        const auto period = std::chrono::nanoseconds(std::chrono::seconds(1)) / rate;
        auto next = std::chrono::steady_clock::now();
        const double before = threadCpuNs();
        for (int i = 0; i < wakeUps; ++i) {
            next += period;
            if (std::chrono::steady_clock::now() < next)
                ++slept;
            std::this_thread::sleep_until(next);
        }
        cpuNs = threadCpuNs() - before;
    });
    sleeper.join();
    return slept < wakeUps * 9 / 10 ? qQNaN() : cpuNs / 1e3 / wakeUps;
}

/// The call's audio made, encoded, payloaded, depayloaded and decoded by the call's own Opus
/// elements as fast as one thread goes, for `seconds` of audio: the process's CPU seconds, and
/// how many seconds of audio came out of the decoder.
struct CodedAudio {
    double cpuSeconds = 0;
    double decodedSeconds = 0;
};

CodedAudio codeAudio(int seconds)
{
    const QString description = u"audiotestsrc wave=sine freq=300 volume=0.4 samplesperbuffer=320 num-buffers=%1"
                                " ! audio/x-raw,format=S16LE,rate=16000,channels=1 ! ostraneopusenc ! rtpopuspay"
                                " ! rtpopusdepay ! ostraneopusdec ! audio/x-raw,format=S16LE,rate=16000,channels=1"
                                " ! fakesink name=out sync=false"_qs.arg(qRound(seconds * opusFramesPerSecond));
    const test::TestPipeline coding(description);
    const auto decodedBytes = test::countBytesReaching(coding.pipeline(), "out");
    const double before = test::processCpuMs();
    if (!coding.playToEnd(60'000))
        return {};
    constexpr double bytesPerSecond = 16000 * 2;
    return {(test::processCpuMs() - before) / 1e3, double(decodedBytes->load()) / bytesPerSecond};
}

/// How long after a start sound is first heard, as levels arrive.
class OnsetClock : public QObject
{
public:
    void start()
    {
        m_heard = false;
        m_clock.start();
    }
    void onLevel(double db)
    {
        m_level = db;
        if (!m_heard && m_clock.isValid() && db > audible) {
            m_heard = true;
            delays.append(double(m_clock.nsecsElapsed()) / 1e6);
        }
    }
    bool silent() const { return m_level < ::silent; }
    bool heard() const { return m_heard; }

    QList<double> delays;

private:
    QElapsedTimer m_clock;
    double m_level = 0;
    bool m_heard = false;
};

/// The stand-in in a child process: prints its address and a token, serves until stdin closes.
int runStandIn(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    StubMediaServer server;
    if (!server.listen())
        return 1;
    server.addSipParticipant(u"sip-bench"_qs, {{u"sip.callStatus"_qs, u"active"_qs}});
    std::printf("%s\n%s\n", server.url().toString().toUtf8().constData(),
                server.token(u"mac-bench"_qs).toUtf8().constData());
    std::fflush(stdout);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [] {
        char byte = 0;
        if (::read(STDIN_FILENO, &byte, 1) <= 0)
            QCoreApplication::quit();
    });
    return QCoreApplication::exec();
}

} // namespace

class BenchMediaCall : public QObject
{
    Q_OBJECT

private:
    /// The share of one core that a reading of CPU time grows by over the call's seconds, in a
    /// plain event loop (QTest::qWait would poll and count its own polling).
    template<typename Reading>
    static CpuShare measure(Reading reading)
    {
        QElapsedTimer wall;
        wall.start();
        const CpuTime before = reading();
        QEventLoop loop;
        QTimer::singleShot(std::chrono::seconds(callSeconds()), &loop, &QEventLoop::quit);
        loop.exec();
        const CpuTime after = reading();
        return CpuShare::between(before, after, double(wall.nsecsElapsed()) / 1e9);
    }

    static QByteArray shareUnit(const CpuShare &share)
    {
        return u"% of one core (user %1 %, kernel %2 %, over %3 s; %4 thread switches a second)"_qs
            .arg(share.user, 0, 'f', 1)
            .arg(share.system, 0, 'f', 1)
            .arg(share.seconds, 0, 'f', 0)
            .arg(share.switchesPerSecond, 0, 'f', 0)
            .toUtf8();
    }

    /// Our process's share during an active call with the stand-in (in a child process, not
    /// counted), once the call has settled.
    void activeCallShare(const AudioRoute &callRoute, CpuShare *share)
    {
        // Without its elements the room leaves voice processing out, and the row would measure a
        // call without it.
        QVERIFY2(!callRoute.voiceProcessing || (gst::hasElement("webrtcdsp") && gst::hasElement("webrtcechoprobe")),
                 "the voice-processing elements (webrtcdsp, webrtcechoprobe) are not installed");
        QProcess standIn;
        standIn.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(standInArgument)});
        QVERIFY(standIn.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(standIn.canReadLine(), 5000);
        const QUrl url(QString::fromUtf8(standIn.readLine().trimmed()));
        QTRY_VERIFY(standIn.canReadLine());
        const QString token = QString::fromUtf8(standIn.readLine().trimmed());

        MediaRoom room(callRoute);
        bool heard = false;
        connect(&room, &MediaRoom::remoteAudioLevel, this, [&heard](double db) { heard = heard || db > audible; });
        // The app measures both streams of a call, the microphone's and the far side's (call
        // screen and call quality), and so does the row.
        connect(&room, &MediaRoom::trackSubscribed, this,
                [&room](const RoomParticipant &, const QString &track) { room.setStatisticsEnabled(track, true); });
        SentFrames sent;
        int farSideReports = 0;
        connect(&room, &MediaRoom::statisticsUpdated, this,
                [&sent, &farSideReports](const QString &, const StatsReport &report) {
                    sent.onReport(report);
                    if (report.first(u"inbound-rtp"_qs))
                        ++farSideReports;
                });
        test::await(room.connect(url, token));
        test::await(room.setMicrophoneEnabled(true));
        QTRY_VERIFY_WITH_TIMEOUT(heard, 5000);
        room.setStatisticsEnabled(room.microphoneTrack().value(), true);
        QTest::qWait(2000); // settled: buffers, echo canceller, statistics
        QTRY_VERIFY2_WITH_TIMEOUT(sent.last.packets > 0, "the microphone's stream sent nothing", 5000);
        const SentFrames::Reading first = sent.last;
        const int farSideReportsBefore = farSideReports;
        *share = measure(&CpuTime::now);
        const SentFrames::Reading last = sent.last;
        const int farSideReportsMeasured = farSideReports - farSideReportsBefore;
        test::await(room.disconnect());
        standIn.closeWriteChannel();
        QVERIFY(standIn.waitForFinished(5000));
        QVERIFY2(farSideReportsMeasured >= callSeconds() / 2, "the far side's stream was not measured during the call");
        // The figure is a call's only if the microphone fed the encoder all along.
        const double seconds = last.seconds - first.seconds;
        const double frames = last.packets - first.packets;
        QVERIFY2(seconds > callSeconds() / 2.0 && std::abs(frames / (seconds * opusFramesPerSecond) - 1) < 0.1,
                 qPrintable(u"the encoder sent %1 frames in %2 s of the call; %3 expected"_qs.arg(frames)
                                .arg(seconds, 0, 'f', 1)
                                .arg(seconds * opusFramesPerSecond, 0, 'f', 0)));
    }

private Q_SLOTS:
    void joinToFirstRemoteAudio()
    {
        QList<double> times;
        for (int i = 0; i < 5; ++i) {
            StubMediaServer server;
            QVERIFY(server.listen());
            server.addSipParticipant(u"sip-bench"_qs);
            MediaRoom room(route(tone, 10));
            bool heard = false;
            connect(&room, &MediaRoom::remoteAudioLevel, this, [&heard](double db) { heard = heard || db > audible; });
            QElapsedTimer clock;
            clock.start();
            test::await(room.connect(server.url(), server.token(u"mac-bench"_qs)));
            test::await(room.setMicrophoneEnabled(true));
            QTRY_VERIFY_WITH_TIMEOUT(heard, 5000);
            times.append(double(clock.nsecsElapsed()) / 1e6);
        }
        report("joinToFirstRemoteAudio", median(times), "ms (median of 5)", "500 ms");
    }

    void costOfAWakeUp()
    {
        QList<double> costs;
        for (int round = 0; round < 3; ++round)
            costs.append(cpuPerWakeUpUs(200, 2));
        QVERIFY2(std::none_of(costs.cbegin(), costs.cend(), [](double cost) { return std::isnan(cost); }),
                 "the sleeping thread fell behind its timers: it measured no wake-ups");
        report("costOfAWakeUp", median(costs),
               "us of CPU a wake-up of a thread asleep on a timer (median of 3 rounds of 400; this machine's)",
               "none: read the calls' switches a second against it");
    }

    void costOfCodingASecond()
    {
        // The difference between a long and a short run leaves out the pipeline's start and end.
        constexpr int shortRun = 2;
        constexpr int longRun = 20;
        QList<double> costs;
        for (int round = 0; round < 5; ++round) {
            const CodedAudio first = codeAudio(shortRun);
            const CodedAudio second = codeAudio(longRun);
            for (const auto &[coded, seconds] : {std::pair{first, shortRun}, std::pair{second, longRun}})
                QVERIFY2(std::abs(coded.decodedSeconds - seconds) < 0.1,
                         qPrintable(u"%1 s of audio decoded of %2 s coded"_qs.arg(coded.decodedSeconds).arg(seconds)));
            costs.append((second.cpuSeconds - first.cpuSeconds) / (longRun - shortRun) * 1e3);
        }
        report(
            "costOfCodingASecond", median(costs),
            "ms of CPU to encode and decode a second of the call's audio (Opus, 16 kHz mono, one thread, median of 5 "
            "rounds; this machine's)",
            "none: the call's own work, to tell a slower machine from a slower call");
    }

    void cpuOfAnActiveCall_data()
    {
        QTest::addColumn<bool>("voiceProcessing");
        QTest::newRow("voice processing") << true;
        QTest::newRow("no voice processing") << false;
    }

    void cpuOfAnActiveCall()
    {
        QFETCH(bool, voiceProcessing);
        AudioRoute callRoute = route(tone, measuredLevelIntervalMs, soundServerPlaybackNs);
        callRoute.voiceProcessing = voiceProcessing;
        CpuShare share;
        activeCallShare(callRoute, &share);
        if (QTest::currentTestFailed())
            return;
        report(voiceProcessing ? "cpuOfAnActiveCall(voice processing)" : "cpuOfAnActiveCall(no voice processing)",
               share.total(), shareUnit(share).constData(), "none: this host's share; beside the peer below 1");
    }

    void cpuBesideAPeerSoftphone_data()
    {
        QTest::addColumn<bool>("processing");
        QTest::addColumn<int>("peerOpusRate");
        QTest::addColumn<bool>("sameDuty");
        // Our call codes 16 kHz; the peer's Opus 48 kHz unless the far side asks for less.
        QTest::newRow("voice processing, the peer's echo canceller at 48 kHz") << true << 0 << false;
        QTest::newRow("no processing, the peer at 48 kHz") << false << 0 << true;
        QTest::newRow("no processing, the peer's Opus at a 16 kHz band") << false << 16000 << true;
    }

    void cpuBesideAPeerSoftphone()
    {
        // Both calls play and record through the same sound server (null speakers, sine
        // microphone), ours with or without voice processing and the peer with or without its echo
        // canceller, measured in turns so that the machine's load falls on both alike.
        QFETCH(bool, processing);
        QFETCH(int, peerOpusRate);
        QFETCH(bool, sameDuty);
        if (PeerSoftphoneCall::program().isEmpty())
            QSKIP("linphonec is not installed (scripts/install-dependencies.sh installs linphone-cli)");
        test::PrivateSoundServer sound;
        if (!sound.isRunning())
            QSKIP(qPrintable(sound.problem()));
        const QString callerSpeaker = u"peer-caller-speaker"_qs;
        const QString calleeSpeaker = u"peer-callee-speaker"_qs;
        const QString callerSpeakerDescription = u"Peer caller speaker"_qs;
        const QString calleeSpeakerDescription = u"Peer callee speaker"_qs;
        QVERIFY(sound.addSpeaker(u"bench-speaker"_qs, u"Bench speaker"_qs) >= 0);
        QVERIFY(sound.addSpeaker(callerSpeaker, callerSpeakerDescription) >= 0);
        QVERIFY(sound.addSpeaker(calleeSpeaker, calleeSpeakerDescription) >= 0);
        QVERIFY(sound.addSteadyMicrophone(u"bench-microphone"_qs, u"Bench microphone"_qs, 300) >= 0);
        QVERIFY(sound.setDefaultSpeaker(u"bench-speaker"_qs));
        QVERIFY(sound.setDefaultMicrophone(u"bench-microphone"_qs));
        AudioRoute soundServerRoute; // the app's own elements, on the private server
        const QString server = u" server=\"%1\""_qs.arg(sound.address());
        soundServerRoute.captureElement += server;
        soundServerRoute.playbackElement =
            u"level post-messages=true interval=%1 ! "_qs.arg(qint64(measuredLevelIntervalMs) * 1'000'000)
            + soundServerRoute.playbackElement + server;
        soundServerRoute.voiceProcessing = processing;
        const PeerSoftphoneCall::Duty duty{processing, peerOpusRate};

        QList<CpuShare> ours;
        QList<CpuShare> peers;
        for (int round = 0; round < 3; ++round) {
            activeCallShare(soundServerRoute, &ours.emplace_back());
            if (QTest::currentTestFailed())
                return;
            PeerSoftphoneCall peer(sound.address(), duty, callerSpeakerDescription, calleeSpeakerDescription);
            test::SoundRecording callerEar(sound, callerSpeaker + u".monitor"_qs);
            test::SoundRecording calleeEar(sound, calleeSpeaker + u".monitor"_qs);
            QVERIFY(callerEar.isRecording() && calleeEar.isRecording());
            QString problem;
            QVERIFY2(peer.start(&problem), qPrintable(problem));
            const qint64 callerFrom = callerEar.elapsed();
            const qint64 calleeFrom = calleeEar.elapsed();
            peers.append(measure([&peer] { return CpuTime::of(peer.callerPid()); }));
            // Each side heard the other's microphone while measured, so both captured and played.
            const auto isAudible = [](double db) { return db > audible; };
            QVERIFY2(callerEar.lastBlock(callerFrom, callerEar.elapsed(), isAudible),
                     "the peer's caller heard nothing while measured");
            QVERIFY2(calleeEar.lastBlock(calleeFrom, calleeEar.elapsed(), isAudible),
                     "the peer's callee heard nothing while measured");
        }
        const auto middle = [](const QList<CpuShare> &shares) {
            QList<CpuShare> sorted = shares;
            std::sort(sorted.begin(), sorted.end(),
                      [](const CpuShare &a, const CpuShare &b) { return a.total() < b.total(); });
            return sorted.at(sorted.size() / 2);
        };
        const CpuShare ourMedian = middle(ours);
        const CpuShare peerMedian = middle(peers);
        const double ratio = ourMedian.total() / peerMedian.total();
        const QByteArray row = QTest::currentDataTag();
        const char *budget = sameDuty ? "below the peer" : "none: the peer does other work";
        report(("cpuBesideAPeerSoftphone(ours, " + row + ")").constData(), ourMedian.total(),
               (shareUnit(ourMedian) + ", median of 3").constData(), budget);
        report(("cpuBesideAPeerSoftphone(linphonec, " + row + ")").constData(), peerMedian.total(),
               (shareUnit(peerMedian) + ", median of 3; the calling client").constData(), "none: the comparison");
        report(("cpuBesideAPeerSoftphone(ratio, " + row + ")").constData(), ratio, "of the peer's (medians)",
               sameDuty ? "below 1" : "none", 2);
        if (sameDuty)
            QVERIFY2(ratio < 1,
                     qPrintable(u"the call took %1 of the peer's processor time doing the same work"_qs.arg(ratio, 0,
                                                                                                            'f', 2)));
    }

    void addedLatency()
    {
        StubMediaServer server;
        QVERIFY(server.listen());
        server.setLevelInterval(2);
        server.addSipParticipant(u"sip-bench"_qs);
        MediaRoom room(route(tone, 2));
        OnsetClock sipEar; // the client's sound as the SIP side hears it
        OnsetClock ourEar; // the SIP side's sound as the client plays it
        connect(&server, &StubMediaServer::heard, &sipEar, &OnsetClock::onLevel);
        connect(&room, &MediaRoom::remoteAudioLevel, &ourEar, &OnsetClock::onLevel);
        test::await(room.connect(server.url(), server.token(u"mac-bench"_qs)));
        test::await(room.setMicrophoneEnabled(true));
        QTRY_VERIFY_WITH_TIMEOUT(sipEar.heard() || !sipEar.silent(), 5000);

        // Sound starts when the sender's mute lifts: the microphone, then the SIP side.
        for (int i = 0; i < 10; ++i) {
            test::await(room.setMicrophoneEnabled(false));
            QTRY_VERIFY_WITH_TIMEOUT(sipEar.silent(), 5000);
            QTest::qWait(100);
            sipEar.start();
            test::await(room.setMicrophoneEnabled(true));
            QTRY_VERIFY_WITH_TIMEOUT(sipEar.heard(), 5000);

            server.setSipMuted(true);
            QTRY_VERIFY_WITH_TIMEOUT(ourEar.silent(), 5000);
            QTest::qWait(100);
            ourEar.start();
            server.setSipMuted(false);
            QTRY_VERIFY_WITH_TIMEOUT(ourEar.heard(), 5000);
        }
        report("mouthToSipEar", median(sipEar.delays), "ms (median of 10; with the stand-in's 60 ms jitter buffer)",
               "40 ms added");
        report("sipMouthToEar", median(ourEar.delays), "ms (median of 10; with our 60 ms jitter buffer)",
               "40 ms added");
    }

    void sipMouthToSpeaker()
    {
        test::PrivateSoundServer sound;
        if (!sound.isRunning())
            QSKIP(qPrintable(sound.problem()));
        QVERIFY(sound.addSpeaker(u"bench-speaker"_qs, u"Bench speaker"_qs) >= 0);
        StubMediaServer server;
        QVERIFY(server.listen());
        server.addSipParticipant(u"sip-bench"_qs);
        AudioRoute callRoute; // the app's own speaker
        callRoute.captureElement = tone;
        callRoute.playbackElement += u" server=\"%1\""_qs.arg(sound.address());
        callRoute.output = u"bench-speaker"_qs;
        MediaRoom room(callRoute);
        test::SoundRecording speaker(sound, u"bench-speaker.monitor"_qs);
        QVERIFY(speaker.isRecording());
        test::await(room.connect(server.url(), server.token(u"mac-bench"_qs)));
        test::await(room.setMicrophoneEnabled(true));
        const auto isAudible = [](double db) { return db > audible; };
        const auto isSilent = [](double db) { return db < silent; };
        QTRY_VERIFY2_WITH_TIMEOUT(speaker.firstBlock(0, isAudible).has_value(),
                                  "nothing the SIP side said reached the speaker", 10000);

        // Times on the recording's own time line: the onset is the start of the first audible
        // 20 ms block, the mute lifting the amount recorded when it lifts (the recorder's 10 ms
        // behind the speaker).
        QList<double> delays;
        for (int i = 0; i < 10; ++i) {
            server.setSipMuted(true);
            const qint64 muted = speaker.elapsed();
            QTRY_VERIFY2_WITH_TIMEOUT(speaker.firstBlock(muted, isSilent).has_value(),
                                      "the speaker did not fall silent when the SIP side was muted", 5000);
            const qint64 silence = speaker.firstBlock(muted, isSilent).value();
            QTRY_VERIFY_WITH_TIMEOUT(speaker.elapsed() >= silence + 200, 5000);
            const qint64 unmuted = speaker.elapsed();
            server.setSipMuted(false);
            QTRY_VERIFY2_WITH_TIMEOUT(speaker.firstBlock(unmuted, isAudible).has_value(),
                                      "the SIP side's sound did not reach the speaker", 5000);
            delays.append(double(speaker.firstBlock(unmuted, isAudible).value() - unmuted));
        }
        report("sipMouthToSpeaker", median(delays),
               "ms (median of 10; our 60 ms jitter buffer and what the sound server's playback holds)", "40 ms added");

        // A steady stretch: every 20 ms block between its first and last second should be heard.
        const qint64 from = speaker.elapsed() + 1000;
        const qint64 to = from + qint64(callSeconds()) * 1000;
        QTRY_VERIFY_WITH_TIMEOUT(speaker.elapsed() >= to + 1000, (callSeconds() + 5) * 1000);
        QVERIFY2(speaker.lastBlock(from, to, isAudible), "the speaker heard nothing in the steady stretch");
        int dropouts = 0;
        for (qint64 at = from; at < to; at += 20) {
            if (speaker.lastBlock(at, at + 20, [](double db) { return db < audible; }))
                ++dropouts;
        }
        const QByteArray unit =
            u"blocks of 20 ms below %1 dBFS in %2 s of steady sound"_qs.arg(audible).arg(callSeconds()).toUtf8();
        report("speakerDropouts", dropouts, unit.constData(), "none");
        test::await(room.disconnect());
    }
};

int main(int argc, char *argv[])
{
    if (argc > 1 && qstrcmp(argv[1], standInArgument) == 0)
        return runStandIn(argc, argv);
    QCoreApplication app(argc, argv);
    BenchMediaCall bench;
    return QTest::qExec(&bench, argc, argv);
}

#include "bench_MediaCall.moc"
