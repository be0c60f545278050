/*
 * Checks the transcript player from the press of play to stop, along with the functions that read
 * and reduce a waveform. The sound server and file engine are set up once, while each test gets
 * its own stub server, signed-in session and toasts. A recording takes one path: the stub answers
 * a POST with a link, the player GETs the file behind it, writes it to disk, plays it and reads
 * its peaks. All of that happens in the event loop after play returns, so the checks wait with
 * QTRY. The waveform tests bypass the player and read temporary files directly, so they need no
 * speaker.
 */
#include "calling/mediaroom/files/GstFileEngine.h"
#include "calling/mediaroom/files/GstWaveformPeaks.h"
#include "foundation/core/Detach.h"
#include "playback/engine/AudioFiles.h"
#include "playback/fetch/PrivateAudioFile.h"
#include "playback/transcript/TranscriptPlayer.h"
#include "playback/waveform/WaveformPeaks.h"
#include "playback/waveform/WaveformReader.h"

#include "support/TestRegistry.h"
#include "support/audio/PrivateSoundServer.h"
#include "support/audio/WavRecording.h"
#include "support/session/SessionFixture.h"
#include "ui/toasts/MacToasts.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace ostrane;
using namespace ostrane::test;

namespace {

/// Three seconds: a loud tone on the left channel, a quiet one on the right.
QByteArray playerRecording()
{
    // At 0.3 radians a frame one wave takes about 21 frames. Three seconds at 8000 frames a second
    // in 480 bars is 50 frames a bar, so each bar holds whole waves and its peak comes close to
    // the channel's amplitude.
    return wavRecording(
        2, 3.0, [](qint64 frame, int channel) { return std::sin(double(frame) * 0.3) * (channel == 0 ? 0.8 : 0.2); });
}

/// Ten minutes, mono: a quiet hum, and a loud second from 7:30 on.
QByteArray longRecording()
{
    return wavRecording(1, 600.0, [](qint64 frame, int) {
        // Frames count at 8000 a second: the loud part is frames 3,600,000 to 3,607,999, with the
        // upper bound left out.
        const double level = frame >= qint64(450) * 8000 && frame < qint64(451) * 8000 ? 0.9 : 0.1;
        return std::sin(double(frame) * 0.3) * level;
    });
}

// Start and end are milliseconds, while the player's positions and lengths are seconds:
// playerLine(1200, 2800) is spoken from 1.2 to 2.8.
CallTranscript::Line playerLine(qint64 start, qint64 end, const QString &kind = u"speech"_qs,
                                const QString &text = u"hi"_qs)
{
    return CallTranscript::Line{0, start, end, 0, kind, text, std::nullopt, std::nullopt};
}

} // namespace

/// The transcript page's player against the stand-in: a real WAV recording made here is linked,
/// fetched, written privately, played by the audio file player on a private sound server, followed
/// line by line; and the waveform, downsampling and lane rules.
class TestTranscriptPlayer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void playsFollowsAndStops();
    void refusesErrorPagesAndDroppedLoads();
    void seeksAndSkipsHolds();
    void waveform();
    void waveformOfWhatIsNotAudio_data();
    void waveformOfWhatIsNotAudio();
    void aCancelledWaveformStopsAndLosesNothing();
    void downsampleAndLanes_data();
    void downsampleAndLanes();
    void extensions();

private:
    // Sets both steps of a fetch for call c1, the link and the file behind it; call it before
    // play.
    void serveRecording(const QString &mediaPath, const StubResponse &media);

    // Made once in initTestCase and shared by the tests, unlike the two members below, which are
    // new for each test.
    std::unique_ptr<PrivateSoundServer> m_sound;
    std::unique_ptr<SessionFixture> m_fixture;
    // Declared after the fixture, so it is also destroyed before it, the same order as in cleanup.
    std::unique_ptr<MacToasts> m_toasts;
};

void TestTranscriptPlayer::initTestCase()
{
    // Recordings play on the media module's engine, linked in.
    AudioFiles::use(GstFileEngine::shared());
    m_sound = std::make_unique<PrivateSoundServer>(PrivateSoundServer::Scope::processDefault);
    // A missing sound server does not skip the whole class: only the two tests that play to the
    // speaker skip themselves, and the rest still run.
    if (m_sound->isRunning()) {
        m_sound->addSpeaker(u"desk"_qs, u"Desk speaker"_qs);
        m_sound->setDefaultSpeaker(u"desk"_qs);
    }
}

void TestTranscriptPlayer::init()
{
    // A new fixture brings a new stub server, so the request counts in a test start from zero and
    // no route is left from the test before.
    m_fixture = std::make_unique<SessionFixture>(true);
    m_toasts = std::make_unique<MacToasts>();
    m_fixture->signIn(u"tok"_qs);
}

void TestTranscriptPlayer::cleanup()
{
    m_toasts.reset();
    m_fixture.reset();
}

void TestTranscriptPlayer::serveRecording(const QString &mediaPath, const StubResponse &media)
{
    StubApiServer &server = m_fixture->server;
    // The link points back at the stub itself, so the player's second request also lands here and
    // can be counted.
    server.route("POST", u"call-history/c1/recording-link"_qs,
                 StubResponse::data(QJsonObject{{u"url"_qs, server.baseUrl().toString() + u'/' + mediaPath}}));
    // Only the path is used for the route; a query in mediaPath stays in the link but is not part
    // of what the route is registered under.
    server.route("GET", QUrl(mediaPath).path(), media);
}

void TestTranscriptPlayer::playsFollowsAndStops()
{
    if (!m_sound->isRunning())
        QSKIP(qPrintable(m_sound->problem()));
    // Three seconds at the rate of 1.5 set below take about two seconds to play, well within the
    // waits that follow.
    StubResponse wav{200, {{"Content-Type", "audio/wav"}}, playerRecording()};
    serveRecording(u"media/c1.wav"_qs, wav);
    TranscriptPlayer player;
    player.setLines({playerLine(0, 1000), playerLine(1200, 2800)});
    player.setFallbackLength(5);
    player.setRate(1.5f);
    // With no file loaded the length is the fallback; once the real duration is known, further
    // down, 3.0 takes its place.
    QCOMPARE(player.length(), 5.0);

    // Two quick presses fetch once.
    detach(player.play(std::nullopt, u"c1"_qs, m_fixture->session.get(), m_toasts.get()));
    detach(player.play(std::nullopt, u"c1"_qs, m_fixture->session.get(), m_toasts.get()));
    // Checked without a wait: loading has to be set before play gives control back, so that a
    // second press can find the fetch under way.
    QVERIFY(player.loading());
    QTRY_VERIFY(player.playing());
    QCOMPARE(m_fixture->server.requestsTo("POST", u"call-history/c1/recording-link"_qs).size(), 1);
    QCOMPARE(m_fixture->server.requestsTo("POST", u"call-history/c1/recording-link"_qs)[0].body,
             QByteArray(R"({"purpose":"play"})"));
    QCOMPARE(m_fixture->server.requestsTo("GET", u"media/c1.wav"_qs).size(), 1);

    // The file: private, named after a new id, with the link's type.
    const QFileInfo file(player.filePath());
    QVERIFY(file.fileName().startsWith(u"call-"_qs));
    QCOMPARE(file.suffix(), u"wav"_qs);
    // In Qt's permission bits 0x0070 is the group and 0x0007 is everyone else, so the masked value
    // must be empty; the owner's bits are not looked at.
    QCOMPARE(file.permissions() & 0x0077, QFileDevice::Permissions());
    // The folder is held to the same rule as the file.
    QCOMPARE(QFileInfo(file.absolutePath()).permissions() & 0x0077, QFileDevice::Permissions());

    QTRY_COMPARE_WITH_TIMEOUT(player.duration(), 3.0, 3000);
    QCOMPARE(player.length(), 3.0);
    QTRY_VERIFY_WITH_TIMEOUT(player.position() > 0.2, 3000);
    QTRY_COMPARE(player.currentLine(), 0);
    // The peaks are read separately from playing and may arrive later, so they get their own wait.
    QTRY_COMPARE_WITH_TIMEOUT(player.peakChannels(), 2, 5000);
    QCOMPARE(player.peaks()->at(0).size(), TranscriptPlayer::peakBins);
    QCOMPARE(*std::max_element(player.peaks()->at(0).cbegin(), player.peaks()->at(0).cend()), 1.0f);

    // To the end: not playing, back at the start, the ticker stopped; playing again needs no fetch.
    QTRY_VERIFY_WITH_TIMEOUT(!player.playing(), 6000);
    QCOMPARE(player.position(), 0.0);
    QCOMPARE(player.currentLine(), 0);
    detach(player.play(std::nullopt, u"c1"_qs, m_fixture->session.get(), m_toasts.get()));
    QTRY_VERIFY(player.playing());
    // Still one GET in total: reaching the end keeps the file, and only stop, below, removes it.
    QCOMPARE(m_fixture->server.requestsTo("GET", u"media/c1.wav"_qs).size(), 1);

    // Stop deletes the file and its folder, keeps the position.
    player.seek(1.3);
    const QString folder = file.absolutePath();
    player.stop();
    // The static exists asks the file system again; the file object may answer from what it cached
    // when its permissions were read.
    QVERIFY(!QFileInfo::exists(file.absoluteFilePath()));
    QVERIFY(!QFileInfo::exists(folder));
    QCOMPARE(player.duration(), 0.0);
    QCOMPARE(player.peakChannels(), 0);
    QCOMPARE(player.position(), 1.3);
    QCOMPARE(player.rate(), 1.5f);
}

void TestTranscriptPlayer::refusesErrorPagesAndDroppedLoads()
{
    // The media server's error page is neither written nor played.
    serveRecording(u"media/gone.mp3"_qs, StubResponse{404, {{"Content-Type", "text/html"}}, "<html>gone</html>"});
    TranscriptPlayer player;
    detach(player.play(std::nullopt, u"c1"_qs, m_fixture->session.get(), m_toasts.get()));
    QTRY_VERIFY(!player.loading());
    QVERIFY(!player.playing());
    QVERIFY(player.filePath().isEmpty());
    // The toast is a fixed opening followed by the reason, here with the HTTP status; the check of
    // a failed link below compares only the opening.
    QCOMPARE(m_toasts->message(),
             u"Couldn’t play the recording. The recording server answered with an error (HTTP 404)."_qs);
    QVERIFY(m_toasts->isError());

    // A link that fails: the API's text.
    m_fixture->server.route("POST", u"call-history/c1/recording-link"_qs,
                            StubResponse::json(404, QJsonObject{{u"message"_qs, u"No recording."_qs}}));
    detach(player.play(std::nullopt, u"c1"_qs, m_fixture->session.get(), m_toasts.get()));
    QTRY_VERIFY(!player.loading());
    QVERIFY(m_toasts->message().startsWith(u"Couldn’t play the recording. "_qs));

    // Paused while fetching: nothing is written or played; the next play fetches again.
    StubResponse slow{200, {}, playerRecording()};
    // The delay keeps the file's answer outstanding, so pause falls in the middle of the fetch and
    // the answer arrives after it.
    slow.withDelay(300);
    // This also replaces the failing link route set above, without which the fetch would end at
    // the link.
    serveRecording(u"media/c1.wav"_qs, slow);
    // The earlier failure's message has to go first, or the last check could not show that a
    // paused load reports nothing.
    m_toasts->dismiss();
    detach(player.play(42.0, u"c1"_qs, m_fixture->session.get(), m_toasts.get()));
    QCOMPARE(player.position(), 42.0); // no length known: no upper clamp
    player.pause();
    QTRY_VERIFY(!player.loading());
    QVERIFY(player.filePath().isEmpty());
    QVERIFY(!player.playing());
    QVERIFY(m_toasts->message().isEmpty());
}

void TestTranscriptPlayer::seeksAndSkipsHolds()
{
    TranscriptPlayer player;
    player.setFallbackLength(300);
    player.seek(500);
    QCOMPARE(player.position(), 300.0);
    player.seek(-5);
    QCOMPARE(player.position(), 0.0);

    // The clamping above needs no sound, so it is checked before the test can be skipped.
    if (!m_sound->isRunning())
        QSKIP(qPrintable(m_sound->problem()));
    serveRecording(u"media/c1.wav"_qs, StubResponse{200, {}, playerRecording()});
    player.setLines({playerLine(0, 500), playerLine(500, 2500, u"event"_qs, u"[on-hold music]"_qs)});
    // The hold runs from 0.5 to 2.5 seconds of a three-second file. Half a second of sound is left
    // after the jump, and the wait for 2.4 has to see the position in that stretch, because
    // reaching the end sets it back to 0.
    player.setHolds({{500, 2500}});
    player.setSkipHold(true);
    detach(player.play(0.0, u"c1"_qs, m_fixture->session.get(), m_toasts.get()));
    QTRY_VERIFY(player.playing());
    // Playing into the hold jumps to its end.
    QTRY_VERIFY_WITH_TIMEOUT(player.position() >= 2.4, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(!player.playing(), 8000);
}

void TestTranscriptPlayer::waveform()
{
    QTemporaryDir folder;
    // The file closes when the lambda returns, which flushes the bytes before a reader opens the
    // path.
    const auto writeWav = [&](const QString &name, const QByteArray &bytes) {
        QFile out(folder.filePath(name));
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    };
    writeWav(u"two.wav"_qs, playerRecording());
    writeWav(u"silent.wav"_qs, wavRecording(1, 1.0, [](qint64, int) { return 0.0; }));
    // Ten minutes of a quiet hum with one loud second three quarters in: long enough that the
    // runs are folded many times over while it decodes.
    writeWav(u"long.wav"_qs, longRecording());

    const auto two = readWaveformPeaks(folder.filePath(u"two.wav"_qs), 480);
    QTRY_VERIFY(two.isFinished());
    QVERIFY(two.result().peaks);
    QVERIFY(two.result().problem.isEmpty());
    const ChannelPeaks &channels = *two.result().peaks;
    QCOMPARE(channels.size(), 2);
    QCOMPARE(channels.at(1).size(), 480);
    QCOMPARE(*std::max_element(channels.at(0).cbegin(), channels.at(0).cend()), 1.0f);
    // Both channels are scaled by the loudest peak of the whole file, not each by its own: 0.2 /
    // 0.8 gives 0.25 here, where separate scaling would give 1.0.
    QVERIFY(*std::max_element(channels.at(1).cbegin(), channels.at(1).cend()) < 0.3f);
    // Holds because each bar spans more than two waves; a bar shorter than a wave could miss the
    // crest and fall lower.
    QVERIFY(*std::min_element(channels.at(0).cbegin(), channels.at(0).cend()) > 0.8f);

    // The loudest peak is 0 here, so scaling by it must not turn the bars into not-a-number
    // values. This call returns the reading itself, where readWaveformPeaks returns a future.
    const WaveformReading silent = waveformPeaks(folder.filePath(u"silent.wav"_qs), 10);
    QVERIFY(silent.peaks);
    QCOMPARE(silent.peaks->at(0), QList<float>(10, 0.0f));

    const WaveformReading hum = waveformPeaks(folder.filePath(u"long.wav"_qs), 480);
    QVERIFY(hum.peaks);
    const QList<float> &levels = hum.peaks->at(0);
    QCOMPARE(levels.size(), 480);
    const auto loudest = std::max_element(levels.cbegin(), levels.cend());
    QCOMPARE(*loudest, 1.0f);
    // The loud second is bar 360 (of 480, each 1.25 s), give or take the bar it starts in.
    QVERIFY2(std::abs(int(loudest - levels.cbegin()) - 360) <= 1,
             qPrintable(QString::number(loudest - levels.cbegin())));
    // The hum is 0.1 against the loud second's 0.9, so its bars are about 0.11 after scaling.
    QVERIFY(levels.first() > 0.05f && levels.first() < 0.2f);
    QVERIFY(levels.last() > 0.05f && levels.last() < 0.2f);
}

void TestTranscriptPlayer::waveformOfWhatIsNotAudio_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QString>("problem");
    const QString notAudio = u"The file is not audio this computer can play."_qs;
    const QByteArray wave = wavRecording(1, 1.0, [](qint64, int) { return 0.5; });
    QTest::newRow("nonsense") << QByteArrayLiteral("RIFF nonsense") << true << notAudio;
    QTest::newRow("an error page") << QByteArrayLiteral("<html>Not found</html>") << true << notAudio;
    QTest::newRow("an empty file") << QByteArray() << true << notAudio;
    // The header alone is valid audio with no samples, so it gets a message of its own instead of
    // the one for files that cannot be decoded.
    QTest::newRow("a header and nothing else") << wave.left(44) << true << u"The file holds no audio."_qs;
    QTest::newRow("no file") << QByteArray() << false << u"The audio file could not be read."_qs;
}

void TestTranscriptPlayer::waveformOfWhatIsNotAudio()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, exists);
    QFETCH(QString, problem);
    QTemporaryDir folder;
    const QString path = folder.filePath(u"bad.wav"_qs);
    if (exists) {
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }
    const auto reading = readWaveformPeaks(path, 480);
    QTRY_VERIFY_WITH_TIMEOUT(reading.isFinished(), 10000);
    // A failed reading has a problem and no peaks, a good one has peaks and an empty problem.
    QCOMPARE(reading.result().peaks, std::nullopt);
    QCOMPARE(reading.result().problem, problem);
    // The file is left as it was.
    QCOMPARE(QFileInfo::exists(path), exists);
    if (exists)
        QCOMPARE(QFileInfo(path).size(), bytes.size());
}

void TestTranscriptPlayer::aCancelledWaveformStopsAndLosesNothing()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(u"long.wav"_qs);
    {
        // The enclosing block closes the file, and so flushes it, before the first reading opens
        // it.
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(longRecording());
    }
    // Cancelled after the first decoded buffer: it stops there, ten minutes short of the end.
    int asked = 0;
    // The callback answers false the first time and true from the second on. A cancelled reading
    // has neither peaks nor a problem, which tells it apart from a failure.
    const WaveformReading stopped = waveformPeaks(path, 480, [&asked] { return ++asked > 1; });
    QCOMPARE(stopped.peaks, std::nullopt);
    QVERIFY(stopped.problem.isEmpty());
    // The small bound proves the early stop: reading on to the end would keep asking.
    QVERIFY2(asked < 5, qPrintable(QString::number(asked)));

    // A cancelled future ends without a result, and one cancelled at once as well.
    auto cancelled = readWaveformPeaks(path, 480);
    cancelled.cancel();
    QTRY_VERIFY_WITH_TIMEOUT(cancelled.isFinished(), 10000);
    QVERIFY(cancelled.isCanceled());
    // The count is checked rather than the result, because a future cancelled before any result
    // has none to give.
    QCOMPARE(cancelled.resultCount(), 0);

    // A reader that goes never reports; the file reads in full afterwards.
    bool reported = false;
    auto gone = std::make_unique<WaveformReader>(path, 480, [&reported](const WaveformReading &) { reported = true; });
    gone.reset();
    std::optional<WaveformReading> read;
    // Declared after the variable its callback writes to, so the reader is destroyed first.
    WaveformReader full(path, 480, [&read](const WaveformReading &reading) { read = reading; });
    QTRY_VERIFY_WITH_TIMEOUT(read.has_value(), 30000);
    QVERIFY(read->peaks);
    QCOMPARE(read->peaks->at(0).size(), 480);
    // Checked last on purpose: the wait for the full reading has run the event loop, so a late
    // report from the destroyed reader would have shown by now.
    QVERIFY(!reported);
}

void TestTranscriptPlayer::downsampleAndLanes_data()
{
    // -1 stands for no peaks at all, which differs from a list of zero channels.
    QTest::addColumn<int>("peakChannels");
    QTest::addColumn<QList<qint64>>("speakerChannels");
    QTest::addColumn<int>("lanes");
    QTest::newRow("no peaks, one speaker") << -1 << QList<qint64>{0} << 1;
    // Without peaks to count channels from, the lanes follow the speakers but stop at two.
    QTest::newRow("no peaks, three speakers") << -1 << QList<qint64>{0, 1, 2} << 2;
    QTest::newRow("two channels, three speakers") << 2 << QList<qint64>{0, 1, 2} << 2;
    // There is always at least one lane, even when nobody speaks.
    QTest::newRow("two channels, nobody") << 2 << QList<qint64>{} << 1;
    QTest::newRow("one channel") << 1 << QList<qint64>{0, 1} << 1;
}

void TestTranscriptPlayer::downsampleAndLanes()
{
    QFETCH(int, peakChannels);
    QFETCH(QList<qint64>, speakerChannels);
    QFETCH(int, lanes);
    QList<TranscriptPage::Speaker> speakers;
    for (const qint64 channel : speakerChannels)
        speakers.append({channel, u"S"_qs, false, false});
    const std::optional<ChannelPeaks> peaks = peakChannels < 0
        ? std::nullopt
        : std::optional<ChannelPeaks>(ChannelPeaks(peakChannels, QList<float>(4, 0.5f)));
    QCOMPARE(laneCount(peaks, speakers), lanes);

    QList<float> ramp;
    for (int i = 0; i < 480; ++i)
        ramp.append(float(i));
    // Each output is the largest value of its stretch. 480 values into 100 is 4.8 each, so the
    // first stretch ends before index 4 and gives 3, and the last one reaches 479.
    const QList<float> hundred = downsamplePeaks(ramp, 100);
    QCOMPARE(hundred.size(), 100);
    QCOMPARE(hundred[0], 3.0f); // values 0 to 3
    QCOMPARE(hundred[99], 479.0f);
    // With more outputs than values, values repeat: outputs 0 and 1 take the first, 2 and 3 the
    // second.
    QCOMPARE(downsamplePeaks({1, 2}, 4), (QList<float>{1, 1, 2, 2}));
    // No values still give the requested number of bars, all zero; asking for zero bars gives an
    // empty list.
    QCOMPARE(downsamplePeaks({}, 3), (QList<float>{0, 0, 0}));
    QVERIFY(downsamplePeaks({1}, 0).isEmpty());
}

void TestTranscriptPlayer::extensions()
{
    // The query is not part of the extension.
    QCOMPARE(audioExtension(QUrl(u"https://m.test/a/b.wav?x=1"_qs)), u"wav"_qs);
    QCOMPARE(audioExtension(QUrl(u"https://m.test/a/b"_qs)), u"mp3"_qs);
    // The extension becomes part of a file name, so one holding an encoded slash is dropped for
    // the same mp3 fallback as a link without an extension.
    QCOMPARE(audioExtension(QUrl(u"https://m.test/a/b.w%2Fv"_qs)), u"mp3"_qs);
    const auto file = PrivateAudioFile::write("abc", u"call-X"_qs, u"opus"_qs);
    QCOMPARE(QFileInfo(file->path()).fileName(), u"call-X.opus"_qs);
}

OSTRANE_TEST_MAIN(TestTranscriptPlayer)
#include "tst_TranscriptPlayer.moc"
