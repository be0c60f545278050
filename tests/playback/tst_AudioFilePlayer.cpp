#include "playback/player/AudioFilePlayer.h"
#include "support/TestRegistry.h"
#include "support/audio/PrivateSoundServer.h"
#include "support/audio/WavRecording.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <memory>

using namespace ostrane;
using namespace ostrane::test;

namespace {

/// Levels on the speaker's monitor: a playing tone is well above, silence far below.
constexpr double kHeard = -30.0;

QByteArray toneFile(double seconds)
{
    return wavRecording(
        1, seconds, [](qint64 frame, int) { return std::sin(double(frame) * 0.35) * 0.5; }, 16000);
}

} // namespace

/// The audio file player on a private sound server: what it plays is measured on the speaker.
class TestAudioFilePlayer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void playsPausesAndPlaysAgainAfterTheEnd();
    void aSeekAndARateAskedForWhileLoadingAreKept();
    void aFileThatIsNotAudioFails();

private:
    QString write(const QString &name, const QByteArray &bytes);
    double speakerLevel(int milliseconds = 300);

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

double TestAudioFilePlayer::speakerLevel(int milliseconds)
{
    return m_sound->recordLevel(u"desk.monitor"_qs, milliseconds).value_or(-200.0);
}

void TestAudioFilePlayer::playsPausesAndPlaysAgainAfterTheEnd()
{
    auto player = std::make_unique<AudioFilePlayer>(write(u"tone.wav"_qs, toneFile(2.0)));
    QSignalSpy finished(player.get(), &AudioFilePlayer::finished);
    QTRY_COMPARE(player->duration(), 2000);
    QVERIFY(!player->isPlaying());
    QCOMPARE(player->position(), 0);
    QVERIFY2(speakerLevel() < kHeard, "nothing plays before play");

    player->play();
    QVERIFY(player->isPlaying());
    QTRY_VERIFY_WITH_TIMEOUT(speakerLevel() > kHeard, 5000);
    QTRY_VERIFY(player->position() > 0);

    player->pause();
    QVERIFY(!player->isPlaying());
    const qint64 pausedAt = player->position();
    QVERIFY2(speakerLevel(400) < kHeard, "a paused file is silent");
    QCOMPARE(player->position(), pausedAt);

    player->play();
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 5000);
    QVERIFY(!player->isPlaying());
    QVERIFY(player->atEnd());
    QCOMPARE(player->position(), 2000);

    // Played to its end, it starts again from the start; and it may go while it plays.
    player->play();
    QVERIFY(!player->atEnd());
    QVERIFY(player->position() < 1000);
    QTRY_VERIFY_WITH_TIMEOUT(speakerLevel() > kHeard, 5000);
    player.reset();
    QTRY_VERIFY_WITH_TIMEOUT(speakerLevel() < kHeard, 5000);
}

void TestAudioFilePlayer::aSeekAndARateAskedForWhileLoadingAreKept()
{
    // 6 s; from 4 s at double speed, the last two seconds play in one.
    AudioFilePlayer player(write(u"long.wav"_qs, toneFile(6.0)));
    QSignalSpy finished(&player, &AudioFilePlayer::finished);
    player.setPosition(4000);
    player.setRate(2.0);
    player.play();
    QCOMPARE(player.position(), 4000);
    QTRY_VERIFY_WITH_TIMEOUT(player.position() > 4000, 5000);
    QElapsedTimer played;
    played.start();
    QVERIFY(player.position() < 5500);
    for (int i = 0; i < 12; ++i) { QTest::qWait(200); qWarning() << played.elapsed() << player.position() << player.isPlaying(); if (i == 2) player.setPosition(4200); }
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 5000);
    QVERIFY2(played.elapsed() < 1700, qPrintable(QString::number(played.elapsed())));
}

void TestAudioFilePlayer::aFileThatIsNotAudioFails()
{
    AudioFilePlayer player(write(u"page.wav"_qs, QByteArrayLiteral("<html>Not found</html>")));
    QSignalSpy failed(&player, &AudioFilePlayer::failed);
    player.play();
    QTRY_COMPARE(failed.size(), 1);
    QVERIFY(!failed.first().first().toString().isEmpty());
    QVERIFY(!player.isPlaying());
    QCOMPARE(player.duration(), 0);
}

OSTRANE_TEST_MAIN(TestAudioFilePlayer)
#include "tst_AudioFilePlayer.moc"
