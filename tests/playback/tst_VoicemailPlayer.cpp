/*
 * Checks playback from the outside: a stub API server hands out a link and audio bytes, the player
 * fetches and plays them, and a recording of the speaker's monitor shows what was really audible.
 * One private sound server lasts for the whole run, while the session fixture, toasts, player and
 * recording are made anew for each test. Tests take a time from the recording before they act,
 * then ask whether the tone was heard, or not heard, from that moment on. The player's own state,
 * the file on disk and the requests the server saw are compared alongside.
 */
#include "calling/mediaroom/files/GstFileEngine.h"
#include "playback/engine/AudioFiles.h"
#include "playback/player/VoicemailPlayer.h"

#include "support/Await.h"
#include "support/TestRegistry.h"
#include "support/audio/PrivateSoundServer.h"
#include "support/audio/SoundRecording.h"
#include "support/audio/WavRecording.h"
#include "support/session/SessionFixture.h"
#include "ui/toasts/MacToasts.h"

#include <QFileInfo>
#include <QJsonObject>
#include <QScopeGuard>
#include <QTest>

#include <cmath>
#include <memory>
#include <optional>

using namespace ostrane;
using namespace ostrane::test;

namespace {

// The path is both the route prefix on the stub server and the source of the box and message ids:
// play() splits it at the slashes, so part 3 is "b1" and part 5 is "m1".
const QString kMessageA = u"tenants/t1/voicemail-boxes/b1/messages/m1"_qs;
const QString kMessageB = u"tenants/t1/voicemail-boxes/b1/messages/m2"_qs;

/// A speaker level well above silence.
constexpr double kMessageHeard = -30.0;

/// `seconds` of a tone at 8 kHz, mono.
QByteArray messageTone(double seconds)
{
    // The phase advances 0.3 radians a frame, so at 8000 frames a second the tone is about 382 Hz,
    // with a peak of 0.6.
    return wavRecording(1, seconds, [](qint64 frame, int) { return std::sin(double(frame) * 0.3) * 0.6; });
}

} // namespace

/// The voicemail and recording player against the stand-in: a WAV made here is linked, fetched,
/// written privately and played on a private sound server, whose speaker tells what plays.
class TestVoicemailPlayer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void playsTogglesSeeksAndStops();
    void aSeekBeforeTheLengthIsKnownLandsOnceItIs();
    void anotherItemTakesOverAndTheFirstFileGoes();
    void failuresTellWhyAndKeepNothing_data();
    void failuresTellWhyAndKeepNothing();
    void aLoadStoppedMeanwhileIsDropped();
    void goingAwayWhilePlayingIsSilent();

private:
    void serve(const QString &message, const QString &mediaPath, const StubResponse &media);
    void play(const QString &key, const QString &message);
    /// Whether the speaker played the tone from `from` on.
    bool heardFrom(qint64 from)
    {
        // One block above the threshold is enough, so this can turn true while the tone is still
        // playing and suits polling with QTRY_VERIFY.
        return m_speaker->firstBlock(from, [](double level) { return level > kMessageHeard; }).has_value();
    }
    /// Whether the speaker stayed silent from `from` on, for half a second at least.
    bool silentFrom(qint64 from)
    {
        // The wait must come first: without it a recording that had just begun would count as
        // silent because nothing had been recorded yet. With `from` at 1000, the recording has to
        // pass 1500 before the blocks from 1000 on are checked. Not getting there within five
        // seconds gives false as well.
        return QTest::qWaitFor([&] { return m_speaker->elapsed() > from + 500; }, 5000) && !heardFrom(from);
    }

    // Members are destroyed in reverse order, so the sound server outlives the recording that was
    // built on it.
    std::unique_ptr<PrivateSoundServer> m_sound;
    std::unique_ptr<SessionFixture> m_fixture;
    std::unique_ptr<MacToasts> m_toasts;
    std::unique_ptr<VoicemailPlayer> m_player;
    std::unique_ptr<SoundRecording> m_speaker;
};

void TestVoicemailPlayer::initTestCase()
{
    // Recordings play on the media module's engine, linked in.
    AudioFiles::use(GstFileEngine::shared());
    m_sound = std::make_unique<PrivateSoundServer>(PrivateSoundServer::Scope::processDefault);
    // Skipping in initTestCase skips every test function, so a machine where the sound server
    // can't start reports a skip and not a row of failures.
    if (!m_sound->isRunning())
        QSKIP(qPrintable(m_sound->problem()));
    QVERIFY(m_sound->addSpeaker(u"desk"_qs, u"Desk speaker"_qs) >= 0);
    QVERIFY(m_sound->setDefaultSpeaker(u"desk"_qs));
}

void TestVoicemailPlayer::init()
{
    m_fixture = std::make_unique<SessionFixture>(true);
    m_toasts = std::make_unique<MacToasts>();
    m_player = std::make_unique<VoicemailPlayer>();
    // A fresh recording for each test keeps the tone of one test out of the silence checks of the
    // next.
    m_speaker = std::make_unique<SoundRecording>(*m_sound, u"desk.monitor"_qs);
    QVERIFY(m_speaker->isRecording());
    m_fixture->signIn(u"tok"_qs);
}

void TestVoicemailPlayer::cleanup()
{
    // The player goes first because play() was handed raw pointers to the session and the toasts,
    // which are freed after it.
    m_player.reset();
    m_speaker.reset();
    m_toasts.reset();
    m_fixture.reset();
}

void TestVoicemailPlayer::serve(const QString &message, const QString &mediaPath, const StubResponse &media)
{
    StubApiServer &server = m_fixture->server;
    // Replacing the routes lets a test serve the same message again with another answer, as the
    // failure test does after its failed load. The link points back to the stub server, so link
    // and audio requests can both be counted there.
    server.replaceRoute("POST", message + u"/link"_qs,
                        StubResponse::data(QJsonObject{{u"url"_qs, server.baseUrl().toString() + u'/' + mediaPath}}));
    server.replaceRoute("GET", mediaPath, media);
}

void TestVoicemailPlayer::play(const QString &key, const QString &message)
{
    const QStringList parts = message.split(u'/');
    // Waits until the load has finished, so callers can check the player's state on the next line.
    // A test that needs the time in between calls the player directly.
    await(m_player->play(key, MediaSource::voicemail(parts.at(3), parts.at(5)), m_fixture->session.get(),
                         m_toasts.get()));
}

void TestVoicemailPlayer::playsTogglesSeeksAndStops()
{
    serve(kMessageA, u"media/m1.wav"_qs, StubResponse{200, {{"Content-Type", "audio/wav"}}, messageTone(4.0)});
    // Shows that the speaker is quiet before anything plays; otherwise the later checks for the
    // tone could pass on other sound.
    QVERIFY(silentFrom(0));
    qint64 asked = m_speaker->elapsed();
    play(u"m1"_qs, kMessageA);
    QCOMPARE(m_player->playingID(), u"m1"_qs);
    QVERIFY(m_player->loadingID().isEmpty());
    QCOMPARE(m_fixture->server.requestsTo("POST", kMessageA + u"/link"_qs).at(0).body,
             QByteArray(R"({"purpose":"play"})"));
    QVERIFY(m_player->playing());
    QTRY_VERIFY_WITH_TIMEOUT(heardFrom(asked), 5000);
    // The length, the position and the waveform peaks may arrive after the load has finished, so
    // they are polled and not compared once.
    QTRY_COMPARE(m_player->duration(), 4.0);
    QTRY_VERIFY(m_player->position() > 0);
    QTRY_COMPARE_WITH_TIMEOUT(m_player->peaks().size(), VoicemailPlayer::peakCount, 5000);
    // Copied now, because the player no longer gives the path once stop() has dropped the item.
    const QString file = m_player->filePath();
    QVERIFY(QFileInfo::exists(file));

    // The same key again pauses, and once more plays on, fetching nothing.
    play(u"m1"_qs, kMessageA);
    asked = m_speaker->elapsed();
    QVERIFY(!m_player->playing());
    // The 300 ms leave time for sound that was already on its way to the speaker when the pause
    // came.
    QVERIFY(silentFrom(asked + 300));
    const qreal pausedAt = m_player->position();
    asked = m_speaker->elapsed();
    play(u"m1"_qs, kMessageA);
    QVERIFY(m_player->playing());
    QVERIFY(m_player->position() >= pausedAt);
    QTRY_VERIFY_WITH_TIMEOUT(heardFrom(asked), 5000);
    QCOMPARE(m_fixture->server.requestsTo("GET", u"media/m1.wav"_qs).size(), 1);

    // A seek while paused goes there and plays; past the end it is the end.
    play(u"m1"_qs, kMessageA);
    QVERIFY(!m_player->playing());
    asked = m_speaker->elapsed();
    // Half of the 4.0 s recording is 2.0 s. The 1.7 further down is cut to 1.0, which gives 4.0 s;
    // playback then ends by itself while the item stays the current one.
    m_player->seek(0.5);
    QCOMPARE(m_player->position(), 2.0);
    QVERIFY(m_player->playing());
    QTRY_VERIFY_WITH_TIMEOUT(heardFrom(asked), 5000);
    m_player->seek(1.7);
    QCOMPARE(m_player->position(), 4.0);
    QTRY_VERIFY_WITH_TIMEOUT(!m_player->playing(), 5000);
    QCOMPARE(m_player->playingID(), u"m1"_qs);

    // Stop forgets it all, and the file goes.
    m_player->stop();
    QVERIFY(m_player->playingID().isEmpty());
    QVERIFY(m_player->peaks().isEmpty());
    QCOMPARE(m_player->duration(), 0.0);
    QCOMPARE(m_player->position(), 0.0);
    QVERIFY(!QFileInfo::exists(file));
    m_player->seek(0.5);
    QVERIFY(!m_player->playing());
}

void TestVoicemailPlayer::aSeekBeforeTheLengthIsKnownLandsOnceItIs()
{
    // The tone for 2.5 s, then silence to the end: a seek to 3 s hears none of it.
    serve(kMessageA, u"media/m1.wav"_qs,
          StubResponse{200, {{"Content-Type", "audio/wav"}}, wavRecording(1, 4.0, [](qint64 frame, int) {
                           // At 8000 frames a second, 20000 frames are 2.5 s, so a lost seek would
                           // be audible from the start of the file.
                           return frame < 20000 ? std::sin(double(frame) * 0.3) * 0.6 : 0.0;
                       })});
    // The waveform's click as the message is taken, before the file has loaded.
    std::optional<qreal> lengthAtTheSeek;
    // The handler runs while play() is still under way and duration() reads 0, so 0.75 can't be
    // turned into a time yet. The player has to keep the fraction and apply it once the length is
    // known: 0.75 of 4.0 s is 3 s.
    const QMetaObject::Connection seekAtOnce = connect(m_player.get(), &VoicemailPlayer::playingIDChanged, this, [&] {
        lengthAtTheSeek = m_player->duration();
        m_player->seek(0.75);
    });
    // The handler writes to a local of this function, so it must be disconnected before the
    // function returns, also when a failed check returns early.
    const auto noMoreSeeks = qScopeGuard([seekAtOnce] { disconnect(seekAtOnce); });
    qint64 asked = m_speaker->elapsed();
    play(u"m1"_qs, kMessageA);
    // An empty optional would mean the handler had not run, so this shows both that the seek was
    // made and that the length was unknown then.
    QCOMPARE(lengthAtTheSeek, std::optional<qreal>(0.0));
    QVERIFY(m_player->playing());
    QTRY_COMPARE(m_player->duration(), 4.0);
    QTRY_VERIFY_WITH_TIMEOUT(!m_player->playing(), 5000);
    // Checked after playback has ended but from the moment of asking, so it covers everything that
    // was played: the last second, from 3 s to 4 s.
    QVERIFY(silentFrom(asked));

    // Loaded, a seek goes there at once.
    asked = m_speaker->elapsed();
    m_player->seek(0);
    QTRY_VERIFY_WITH_TIMEOUT(heardFrom(asked), 5000);
}

void TestVoicemailPlayer::anotherItemTakesOverAndTheFirstFileGoes()
{
    // The two tones differ in length so that duration() tells which one is loaded, 6.0 or 1.0.
    serve(kMessageA, u"media/m1.wav"_qs, StubResponse{200, {}, messageTone(6.0)});
    serve(kMessageB, u"media/m2.wav"_qs, StubResponse{200, {}, messageTone(1.0)});
    play(u"m1"_qs, kMessageA);
    const QString first = m_player->filePath();
    QTRY_COMPARE(m_player->duration(), 6.0);
    const qint64 asked = m_speaker->elapsed();
    play(u"m2"_qs, kMessageB);
    QCOMPARE(m_player->playingID(), u"m2"_qs);
    QVERIFY(!QFileInfo::exists(first));
    QVERIFY(QFileInfo::exists(m_player->filePath()));
    QTRY_COMPARE(m_player->duration(), 1.0);
    QTRY_VERIFY_WITH_TIMEOUT(heardFrom(asked), 5000);
    // The second ends after a second; the first, six seconds long, no longer plays.
    QTRY_VERIFY_WITH_TIMEOUT(!m_player->playing(), 5000);
    QVERIFY(silentFrom(m_speaker->elapsed() + 300));
}

void TestVoicemailPlayer::failuresTellWhyAndKeepNothing_data()
{
    QTest::addColumn<int>("linkStatus");
    QTest::addColumn<QByteArray>("link");
    QTest::addColumn<int>("mediaStatus");
    QTest::addColumn<QByteArray>("media");
    QTest::addColumn<QString>("toast");
    // The link answers: a refusal in the API's error shape, and a link to something no player
    // may open; "@" stands for the stand-in's own media address.
    const QByteArray refused = R"({"error":{"code":"not_found","message":"No such message."}})";
    const QByteArray local = R"({"data":{"url":"file:///etc/passwd"}})";
    // QTest runs the data function before init() has made the fixture, so the server's address
    // isn't known here and the test itself fills in the "@".
    const QByteArray linked = R"({"data":{"url":"@"}})";
    const QByteArray page = "<html>Bad gateway</html>";
    QTest::newRow("the link is refused") << 404 << refused << 200 << messageTone(1.0)
                                         << u"Couldn’t play it. No such message."_qs;
    QTest::newRow("the link is no playable address")
        << 200 << local << 200 << messageTone(1.0)
        << u"Couldn’t play it. The server returned an audio address this app can’t play."_qs;
    QTest::newRow("the media server fails")
        << 200 << linked << 502 << page
        << u"Couldn’t play it. The recording server answered with an error (HTTP 502)."_qs;
    // Sent with status 200 and as audio/wav, so nothing in the answer but the bytes themselves
    // shows that this is not audio.
    QTest::newRow("the audio is no audio")
        << 200 << linked << 200 << page << u"Couldn’t play it. The file is not audio this computer can play."_qs;
}

void TestVoicemailPlayer::failuresTellWhyAndKeepNothing()
{
    QFETCH(int, linkStatus);
    QFETCH(QByteArray, link);
    QFETCH(int, mediaStatus);
    QFETCH(QByteArray, media);
    QFETCH(QString, toast);
    StubApiServer &server = m_fixture->server;
    const QString mediaPath = u"media/m1.wav"_qs;
    const QString linkPath = kMessageA + u"/link"_qs;
    const QByteArray address = (server.baseUrl().toString() + u'/' + mediaPath).toUtf8();
    link.replace("@", address);
    server.replaceRoute("POST", linkPath, StubResponse{linkStatus, {{"Content-Type", "application/json"}}, link});
    server.replaceRoute("GET", mediaPath, StubResponse{mediaStatus, {{"Content-Type", "audio/wav"}}, media});
    // Every toast as it comes: one stays four seconds only.
    QStringList toasts;
    connect(m_toasts.get(), &MacToasts::currentChanged, this, [this, &toasts] {
        // An empty message is a toast going away, not a new one, and must not be counted.
        if (!m_toasts->message().isEmpty())
            toasts << m_toasts->message();
    });
    QStringList files;
    // The path is noted while the item is current, because it reads empty after the failure, when
    // the files are checked to be gone.
    connect(m_player.get(), &VoicemailPlayer::playingIDChanged, this, [this, &files] {
        if (!m_player->filePath().isEmpty())
            files << m_player->filePath();
    });
    // The handlers write to the two lists above. Declared after them, this guard runs before they
    // are destroyed, whichever check returns early.
    const auto stopListening = qScopeGuard([this] {
        m_toasts->disconnect(this);
        m_player->disconnect(this);
    });
    const qint64 asked = m_speaker->elapsed();
    play(u"m1"_qs, kMessageA);
    QTRY_COMPARE_WITH_TIMEOUT(toasts, QStringList{toast}, 5000);
    QVERIFY(m_toasts->isError());
    QCOMPARE(server.requestsTo("POST", linkPath).size(), 1);
    // Only a served link is fetched.
    QCOMPARE(server.requestsTo("GET", mediaPath).size(), link.contains(address) ? 1 : 0);
    QTRY_VERIFY(m_player->playingID().isEmpty());
    QVERIFY(m_player->loadingID().isEmpty());
    QVERIFY(!m_player->playing());
    QVERIFY(m_player->filePath().isEmpty());
    for (const QString &file : std::as_const(files))
        QVERIFY2(!QFileInfo::exists(file), qPrintable(file));
    QVERIFY(silentFrom(asked));

    // The player is not stuck: the same message plays once the server serves it.
    serve(kMessageA, mediaPath, StubResponse{200, {{"Content-Type", "audio/wav"}}, messageTone(1.0)});
    const qint64 again = m_speaker->elapsed();
    play(u"m1"_qs, kMessageA);
    QCOMPARE(m_player->playingID(), u"m1"_qs);
    QTRY_VERIFY_WITH_TIMEOUT(heardFrom(again), 5000);
    // Still the one toast from the failure: the second, successful try adds none.
    QCOMPARE(toasts.size(), 1);
}

void TestVoicemailPlayer::aLoadStoppedMeanwhileIsDropped()
{
    StubResponse slow{200, {}, messageTone(2.0)};
    // The delay keeps the load open long enough for stop() to land in the middle of it.
    slow.withDelay(300);
    serve(kMessageA, u"media/m1.wav"_qs, slow);
    const QStringList parts = kMessageA.split(u'/');
    const qint64 asked = m_speaker->elapsed();
    // Called directly because the play() helper would wait for the load to end. The check of
    // loadingID() follows at once, so the player has to set it before it first waits for the
    // server.
    auto loading = m_player->play(u"m1"_qs, MediaSource::voicemail(parts.at(3), parts.at(5)), m_fixture->session.get(),
                                  m_toasts.get());
    QCOMPARE(m_player->loadingID(), u"m1"_qs);
    m_player->stop();
    QVERIFY(m_player->loadingID().isEmpty());
    // The load still has to come to its end. Finishing after stop(), it must bring back neither
    // the item nor a file, and show no toast.
    await(std::move(loading));
    QVERIFY(m_player->playingID().isEmpty());
    QVERIFY(m_player->filePath().isEmpty());
    QVERIFY(!m_player->playing());
    QVERIFY(m_toasts->message().isEmpty());
    QVERIFY(silentFrom(asked));
}

void TestVoicemailPlayer::goingAwayWhilePlayingIsSilent()
{
    serve(kMessageA, u"media/m1.wav"_qs, StubResponse{200, {}, messageTone(6.0)});
    const qint64 asked = m_speaker->elapsed();
    play(u"m1"_qs, kMessageA);
    const QString file = m_player->filePath();
    QTRY_VERIFY_WITH_TIMEOUT(heardFrom(asked), 5000);
    // The message lasts 6 s, so the tone would still be running if destroying the player did not
    // end it. The reset in cleanup() then finds an empty pointer and does nothing.
    m_player.reset();
    QVERIFY(!QFileInfo::exists(file));
    QVERIFY(silentFrom(m_speaker->elapsed() + 300));
}

OSTRANE_TEST_MAIN(TestVoicemailPlayer)
#include "tst_VoicemailPlayer.moc"
