#include "calling/media/MediaModule.h"
#include "calling/mediaroom/files/GstAudioFilePlayer.h"
#include "playback/engine/AudioFiles.h"
#include "playback/waveform/WaveformPeaks.h"
#include "support/EventsSettled.h"
#include "support/TestRegistry.h"
#include "support/audio/PrivateSoundServer.h"
#include "support/audio/SoundRecording.h"
#include "support/audio/WavRecording.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <cmath>
#include <memory>

using namespace ostrane;
using namespace ostrane::test;

namespace {

/// Levels on the speaker's monitor: a loud tone is well above the first; a soft one lies between
/// the two, well above silence.
constexpr double kFileHeard = -30.0;
constexpr double kFileSoftAbove = -45.0;

/// The tone's amplitudes: loud (about -9 dBFS on the monitor) and soft (about -37 dBFS).
constexpr double kLoudTone = 0.5;
constexpr double kSoftTone = 0.02;

/// How soon after a seek the speaker plays from the new place.
constexpr qint64 kSeekHeardWithinMs = 300;

bool fileToneHeard(double level)
{
    return level > kFileHeard;
}

bool fileSoftToneHeard(double level)
{
    return level > kFileSoftAbove && level < kFileHeard;
}

/// A 16 kHz mono file: a tone whose amplitude at `seconds` is `amplitude(seconds)`, 0 for silence.
QByteArray fileOf(double seconds, const std::function<double(double)> &amplitude)
{
    return wavRecording(
        1, seconds,
        [&amplitude](qint64 frame, int) { return std::sin(double(frame) * 0.35) * amplitude(double(frame) / 16000.0); },
        16000);
}

} // namespace

/// The audio file player on a private sound server: what it plays is measured on the speaker.
class TestAudioFilePlayer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void playsPausesAndPlaysAgainAfterTheEnd();
    void aSeekIsHeardAtOnce_data();
    void aSeekIsHeardAtOnce();
    void aSlowMainThreadLosesNothing_data();
    void aSlowMainThreadLosesNothing();
    void whatIsNotPlayableFails_data();
    void whatIsNotPlayableFails();
    void withoutTheMediaModuleARecordingFailsClearly();

private:
    QString write(const QString &name, const QByteArray &bytes);

    std::unique_ptr<PrivateSoundServer> m_sound;
    QTemporaryDir m_files;
};

void TestAudioFilePlayer::initTestCase()
{
    m_sound = std::make_unique<PrivateSoundServer>(PrivateSoundServer::Scope::processDefault);
    if (!m_sound->isRunning())
        QSKIP(qPrintable(m_sound->problem()));
    QVERIFY(m_sound->addSpeaker(u"desk"_qs, u"Desk speaker"_qs) >= 0);
    QVERIFY(m_sound->setDefaultSpeaker(u"desk"_qs));
}

QString TestAudioFilePlayer::write(const QString &name, const QByteArray &bytes)
{
    QFile file(m_files.filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(file.fileName()));
    return file.fileName();
}

void TestAudioFilePlayer::playsPausesAndPlaysAgainAfterTheEnd()
{
    SoundRecording speaker(*m_sound, u"desk.monitor"_qs);
    QVERIFY(speaker.isRecording());
    // Nothing heard from `from` on, once the recording has gone on a while past it.
    const auto silentFrom = [&speaker](qint64 from) {
        return QTest::qWaitFor([&] { return speaker.elapsed() > from + 500; }, 5000)
            && !speaker.firstBlock(from, fileToneHeard);
    };
    auto player =
        std::make_unique<GstAudioFilePlayer>(write(u"tone.wav"_qs, fileOf(2.0, [](double) { return kLoudTone; })));
    QSignalSpy finished(player.get(), &GstAudioFilePlayer::finished);
    QSignalSpy moved(player.get(), &GstAudioFilePlayer::positionChanged);
    QTRY_COMPARE(player->duration(), 2000);
    QVERIFY(!player->isPlaying());
    QCOMPARE(player->position(), 0);
    QVERIFY2(silentFrom(0), "nothing plays before play");

    qint64 asked = speaker.elapsed();
    player->play();
    QVERIFY(player->isPlaying());
    QTRY_VERIFY_WITH_TIMEOUT(speaker.firstBlock(asked, fileToneHeard), 5000);
    QTRY_VERIFY(player->position() > 0);
    QTRY_VERIFY(moved.size() >= 3);

    player->pause();
    asked = speaker.elapsed();
    QVERIFY(!player->isPlaying());
    const qint64 pausedAt = player->position();
    QVERIFY2(silentFrom(asked + kSeekHeardWithinMs), "a paused file is silent");
    QCOMPARE(player->position(), pausedAt);

    player->play();
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 5000);
    QVERIFY(!player->isPlaying());
    QVERIFY(player->atEnd());
    QCOMPARE(player->position(), 2000);
    QCOMPARE(moved.last().first().toLongLong(), 2000);

    // Played to its end, it starts again from the start; and it may go while it plays.
    asked = speaker.elapsed();
    player->play();
    QVERIFY(!player->atEnd());
    QVERIFY(player->position() < 1000);
    QTRY_VERIFY_WITH_TIMEOUT(speaker.firstBlock(asked, fileToneHeard), 5000);
    player.reset();
    QVERIFY2(silentFrom(speaker.elapsed() + kSeekHeardWithinMs), "a player that goes is silent");
}

void TestAudioFilePlayer::aSeekIsHeardAtOnce_data()
{
    QTest::addColumn<double>("rate");
    QTest::newRow("normal speed") << 1.0;
    QTest::newRow("double speed") << 2.0;
}

void TestAudioFilePlayer::aSeekIsHeardAtOnce()
{
    QFETCH(double, rate);
    // 1.5 s of a loud tone, 1.5 s of a soft one, and so on: the speaker tells which part plays,
    // and a gap of silence between them is the time the sink waited after the seek.
    GstAudioFilePlayer player(write(
        u"stretches.wav"_qs, fileOf(9.0, [](double at) { return int(at / 1.5) % 2 == 0 ? kLoudTone : kSoftTone; })));
    player.setRate(rate);
    SoundRecording speaker(*m_sound, u"desk.monitor"_qs);
    QVERIFY(speaker.isRecording());
    player.play();
    QTRY_VERIFY_WITH_TIMEOUT(speaker.firstBlock(0, fileToneHeard), 6000);

    struct Seek {
        qint64 to;
        bool (*heard)(double);
        bool (*left)(double);
    };
    // From the loud tone into the soft one, on into the next loud one, and so on, while it plays.
    for (const Seek &seek :
         {Seek{1600, fileSoftToneHeard, fileToneHeard}, Seek{3100, fileToneHeard, fileSoftToneHeard},
          Seek{4600, fileSoftToneHeard, fileToneHeard}, Seek{6100, fileToneHeard, fileSoftToneHeard}}) {
        // The recording read so far may trail the server (a loaded test process reads it late),
        // and the server's null speaker may have rendered the old place ahead: neither is the
        // player's. So the wait is measured on the recording alone, from the old place's last
        // sound to the new place's first.
        const qint64 asked = speaker.elapsed();
        player.setPosition(seek.to);
        QCOMPARE(player.position(), seek.to);
        QTRY_VERIFY_WITH_TIMEOUT(speaker.firstBlock(asked, seek.heard), 5000);
        const qint64 arrived = *speaker.firstBlock(asked, seek.heard);
        const qint64 left = speaker.lastBlock(asked, arrived, seek.left).value_or(asked - 20);
        const qint64 waited = arrived - (left + 20);
        QVERIFY2(waited <= kSeekHeardWithinMs,
                 qPrintable(u"the seek to %1 ms was heard after %2 ms of silence"_qs.arg(seek.to).arg(waited)));
        QVERIFY(player.isPlaying());
        QVERIFY(player.position() >= seek.to && player.position() < seek.to + 1400);
    }
}

void TestAudioFilePlayer::aSlowMainThreadLosesNothing_data()
{
    QTest::addColumn<int>("busyAfterMaking");
    QTest::addColumn<int>("busyAfterAsking");
    // Loaded while the main thread is busy; loading while it is busy; both.
    QTest::newRow("busy while it loads") << 400 << 0;
    QTest::newRow("busy after the seek is asked for") << 0 << 400;
    QTest::newRow("busy twice") << 150 << 400;
}

void TestAudioFilePlayer::aSlowMainThreadLosesNothing()
{
    QFETCH(int, busyAfterMaking);
    QFETCH(int, busyAfterAsking);
    // Six seconds of silence, then a tone: the tone within a few seconds of play means the seek held.
    SoundRecording speaker(*m_sound, u"desk.monitor"_qs);
    QVERIFY(speaker.isRecording());
    GstAudioFilePlayer player(
        write(u"late-tone.wav"_qs, fileOf(8.0, [](double at) { return at >= 6.0 ? kLoudTone : 0.0; })));
    QSignalSpy finished(&player, &GstAudioFilePlayer::finished);
    QThread::msleep(busyAfterMaking);
    const qint64 asked = speaker.elapsed();
    player.setPosition(6000);
    player.play();
    QThread::msleep(busyAfterAsking);
    QTRY_VERIFY_WITH_TIMEOUT(speaker.firstBlock(asked, fileToneHeard), 5000);
    QVERIFY2(*speaker.firstBlock(asked, fileToneHeard) - asked < 4000, "it played from the start");
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 5000);
    QCOMPARE(player.duration(), 8000);
}

void TestAudioFilePlayer::whatIsNotPlayableFails_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QString>("reason");
    const QByteArray wave = fileOf(1.0, [](double) { return kLoudTone; });
    const QString notAudio = u"The file is not audio this computer can play."_qs;
    QTest::newRow("an error page") << QByteArrayLiteral("<html>Not found</html>") << true << notAudio;
    QTest::newRow("an empty file") << QByteArray() << true << notAudio;
    QTest::newRow("a cut header") << wave.left(20) << true << notAudio;
    QTest::newRow("no file") << QByteArray() << false << u"The audio file could not be read."_qs;
    // A header without samples is a recording of nothing: it ends at once.
    QTest::newRow("a header and nothing else") << wave.left(44) << true << QString();
}

void TestAudioFilePlayer::whatIsNotPlayableFails()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, exists);
    QFETCH(QString, reason);
    const bool fails = !reason.isEmpty();
    const QString path = exists ? write(u"bad.wav"_qs, bytes) : m_files.filePath(u"gone.wav"_qs);
    auto player = std::make_unique<GstAudioFilePlayer>(path);
    QSignalSpy failed(player.get(), &GstAudioFilePlayer::failed);
    QSignalSpy finished(player.get(), &GstAudioFilePlayer::finished);
    player->setPosition(500);
    player->play();
    QTRY_VERIFY_WITH_TIMEOUT(failed.size() + finished.size() > 0, 5000);
    QCOMPARE(failed.size(), fails ? 1 : 0);
    QCOMPARE(finished.size(), fails ? 0 : 1);
    if (fails)
        QCOMPARE(failed.first().first().toString(), reason);
    QVERIFY(!player->isPlaying());
    QCOMPARE(player->duration(), 0);
    // The player leaves the file as it was, and goes quietly.
    QCOMPARE(QFileInfo::exists(path), exists);
    player.reset();
    eventsSettled();
    QCOMPARE(failed.size() + finished.size(), 1);
}

/// The app's road to recordings when its media module is not beside it (here: no module beside
/// the test, and none given): playing fails with the reason, the waveform has the reason too.
void TestAudioFilePlayer::withoutTheMediaModuleARecordingFailsClearly()
{
    const QString module = QDir(QCoreApplication::applicationDirPath()).filePath(media_module::fileName());
    QVERIFY(!QFileInfo::exists(module));
    const QString path = write(u"tone.wav"_qs, fileOf(0.5, [](double) { return kLoudTone; }));

    std::unique_ptr<AudioFilePlayer> player(AudioFiles::player(path, nullptr));
    QSignalSpy failed(player.get(), &AudioFilePlayer::failed);
    player->play();
    QVERIFY(failed.wait());
    QCOMPARE(failed.constFirst().constFirst().toString(), u"The media module %1 is missing."_qs.arg(module));
    QVERIFY(!player->isPlaying());

    QFuture<WaveformReading> peaks = readWaveformPeaks(path, 10);
    QVERIFY(peaks.isFinished());
    QVERIFY(!peaks.result().peaks);
    QCOMPARE(peaks.result().problem, u"The media module %1 is missing."_qs.arg(module));
}

OSTRANE_TEST_MAIN(TestAudioFilePlayer)
#include "tst_AudioFilePlayer.moc"
