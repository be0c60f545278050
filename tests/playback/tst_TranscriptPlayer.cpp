#include "playback/fetch/PrivateAudioFile.h"
#include "playback/transcript/TranscriptPlayer.h"
#include "playback/waveform/WaveformPeaks.h"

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
    return wavRecording(
        2, 3.0, [](qint64 frame, int channel) { return std::sin(double(frame) * 0.3) * (channel == 0 ? 0.8 : 0.2); });
}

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
    void downsampleAndLanes_data();
    void downsampleAndLanes();
    void extensions();

private:
    void serveRecording(const QString &mediaPath, const StubResponse &media);

    std::unique_ptr<PrivateSoundServer> m_sound;
    std::unique_ptr<SessionFixture> m_fixture;
    std::unique_ptr<MacToasts> m_toasts;
};

void TestTranscriptPlayer::initTestCase()
{
    m_sound = std::make_unique<PrivateSoundServer>(PrivateSoundServer::Scope::processDefault);
    if (m_sound->isRunning()) {
        m_sound->addSpeaker(u"desk"_qs, u"Desk speaker"_qs);
        m_sound->setDefaultSpeaker(u"desk"_qs);
    }
}

void TestTranscriptPlayer::init()
{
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
    server.route("POST", u"call-history/c1/recording-link"_qs,
                 StubResponse::data(QJsonObject{{u"url"_qs, server.baseUrl().toString() + u'/' + mediaPath}}));
    server.route("GET", QUrl(mediaPath).path(), media);
}

void TestTranscriptPlayer::playsFollowsAndStops()
{
    if (!m_sound->isRunning())
        QSKIP(qPrintable(m_sound->problem()));
    StubResponse wav{200, {{"Content-Type", "audio/wav"}}, playerRecording()};
    serveRecording(u"media/c1.wav"_qs, wav);
    TranscriptPlayer player;
    player.setLines({playerLine(0, 1000), playerLine(1200, 2800)});
    player.setFallbackLength(5);
    player.setRate(1.5f);
    QCOMPARE(player.length(), 5.0);

    // Two quick presses fetch once.
    QCoro::connect(player.play(std::nullopt, u"c1"_qs, m_fixture->session.get(), m_toasts.get()), this, [] {});
    QCoro::connect(player.play(std::nullopt, u"c1"_qs, m_fixture->session.get(), m_toasts.get()), this, [] {});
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
    QCOMPARE(file.permissions() & 0x0077, QFileDevice::Permissions());
    QCOMPARE(QFileInfo(file.absolutePath()).permissions() & 0x0077, QFileDevice::Permissions());

    QTRY_COMPARE_WITH_TIMEOUT(player.duration(), 3.0, 3000);
    QCOMPARE(player.length(), 3.0);
    QTRY_VERIFY_WITH_TIMEOUT(player.position() > 0.2, 3000);
    QTRY_COMPARE(player.currentLine(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(player.peakChannels(), 2, 5000);
    QCOMPARE(player.peaks()->at(0).size(), TranscriptPlayer::peakBins);
    QCOMPARE(*std::max_element(player.peaks()->at(0).cbegin(), player.peaks()->at(0).cend()), 1.0f);

    // To the end: not playing, back at the start, the ticker stopped; playing again needs no fetch.
    QTRY_VERIFY_WITH_TIMEOUT(!player.playing(), 6000);
    QCOMPARE(player.position(), 0.0);
    QCOMPARE(player.currentLine(), 0);
    QCoro::connect(player.play(std::nullopt, u"c1"_qs, m_fixture->session.get(), m_toasts.get()), this, [] {});
    QTRY_VERIFY(player.playing());
    QCOMPARE(m_fixture->server.requestsTo("GET", u"media/c1.wav"_qs).size(), 1);

    // Stop deletes the file and its folder, keeps the position.
    player.seek(1.3);
    const QString folder = file.absolutePath();
    player.stop();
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
    QCoro::connect(player.play(std::nullopt, u"c1"_qs, m_fixture->session.get(), m_toasts.get()), this, [] {});
    QTRY_VERIFY(!player.loading());
    QVERIFY(!player.playing());
    QVERIFY(player.filePath().isEmpty());
    QCOMPARE(m_toasts->message(),
             u"Couldn’t play the recording. The recording server answered with an error (HTTP 404)."_qs);
    QVERIFY(m_toasts->isError());

    // A link that fails: the API's text.
    m_fixture->server.route("POST", u"call-history/c1/recording-link"_qs,
                            StubResponse::json(404, QJsonObject{{u"message"_qs, u"No recording."_qs}}));
    QCoro::connect(player.play(std::nullopt, u"c1"_qs, m_fixture->session.get(), m_toasts.get()), this, [] {});
    QTRY_VERIFY(!player.loading());
    QVERIFY(m_toasts->message().startsWith(u"Couldn’t play the recording. "_qs));

    // Paused while fetching: nothing is written or played; the next play fetches again.
    StubResponse slow{200, {}, playerRecording()};
    slow.withDelay(300);
    serveRecording(u"media/c1.wav"_qs, slow);
    m_toasts->dismiss();
    QCoro::connect(player.play(42.0, u"c1"_qs, m_fixture->session.get(), m_toasts.get()), this, [] {});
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

    if (!m_sound->isRunning())
        QSKIP(qPrintable(m_sound->problem()));
    serveRecording(u"media/c1.wav"_qs, StubResponse{200, {}, playerRecording()});
    player.setLines({playerLine(0, 500), playerLine(500, 2500, u"event"_qs, u"[on-hold music]"_qs)});
    player.setHolds({{500, 2500}});
    player.setSkipHold(true);
    QCoro::connect(player.play(0.0, u"c1"_qs, m_fixture->session.get(), m_toasts.get()), this, [] {});
    QTRY_VERIFY(player.playing());
    // Playing into the hold jumps to its end.
    QTRY_VERIFY_WITH_TIMEOUT(player.position() >= 2.4, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(!player.playing(), 8000);
}

void TestTranscriptPlayer::waveform()
{
    QTemporaryDir folder;
    const auto writeWav = [&](const QString &name, const QByteArray &bytes) {
        QFile out(folder.filePath(name));
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    };
    writeWav(u"two.wav"_qs, playerRecording());
    writeWav(u"silent.wav"_qs, wavRecording(1, 1.0, [](qint64, int) { return 0.0; }));
    writeWav(u"broken.wav"_qs, "RIFF nonsense");

    const auto two = readWaveformPeaks(folder.filePath(u"two.wav"_qs), 480);
    QTRY_VERIFY(two.isFinished());
    QVERIFY(two.result());
    QCOMPARE(two.result()->size(), 2);
    QCOMPARE(two.result()->at(1).size(), 480);
    QCOMPARE(*std::max_element(two.result()->at(0).cbegin(), two.result()->at(0).cend()), 1.0f);
    QVERIFY(*std::max_element(two.result()->at(1).cbegin(), two.result()->at(1).cend()) < 0.3f);

    const auto silent = waveformPeaks(folder.filePath(u"silent.wav"_qs), 10);
    QVERIFY(silent);
    QCOMPARE(silent->at(0), QList<float>(10, 0.0f));
    QCOMPARE(waveformPeaks(folder.filePath(u"broken.wav"_qs), 10), std::nullopt);
}

void TestTranscriptPlayer::downsampleAndLanes_data()
{
    QTest::addColumn<int>("peakChannels");
    QTest::addColumn<QList<qint64>>("speakerChannels");
    QTest::addColumn<int>("lanes");
    QTest::newRow("no peaks, one speaker") << -1 << QList<qint64>{0} << 1;
    QTest::newRow("no peaks, three speakers") << -1 << QList<qint64>{0, 1, 2} << 2;
    QTest::newRow("two channels, three speakers") << 2 << QList<qint64>{0, 1, 2} << 2;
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
    const QList<float> hundred = downsamplePeaks(ramp, 100);
    QCOMPARE(hundred.size(), 100);
    QCOMPARE(hundred[0], 3.0f); // values 0 to 3
    QCOMPARE(hundred[99], 479.0f);
    QCOMPARE(downsamplePeaks({1, 2}, 4), (QList<float>{1, 1, 2, 2}));
    QCOMPARE(downsamplePeaks({}, 3), (QList<float>{0, 0, 0}));
    QVERIFY(downsamplePeaks({1}, 0).isEmpty());
}

void TestTranscriptPlayer::extensions()
{
    QCOMPARE(audioExtension(QUrl(u"https://m.test/a/b.wav?x=1"_qs)), u"wav"_qs);
    QCOMPARE(audioExtension(QUrl(u"https://m.test/a/b"_qs)), u"mp3"_qs);
    QCOMPARE(audioExtension(QUrl(u"https://m.test/a/b.w%2Fv"_qs)), u"mp3"_qs);
    const auto file = PrivateAudioFile::write("abc", u"call-X"_qs, u"opus"_qs);
    QCOMPARE(QFileInfo(file->path()).fileName(), u"call-X.opus"_qs);
}

OSTRANE_TEST_MAIN(TestTranscriptPlayer)
#include "tst_TranscriptPlayer.moc"
