#include "calling/audio/DeviceIDForUID.h"
#include "calling/audio/Ringer.h"
#include "calling/audio/Ringtone.h"
#include "calling/audio/ToneEngine.h"
#include "support/TestRegistry.h"
#include "support/audio/PrivateSoundServer.h"
#include "support/calling/ManualScheduler.h"

#include <QFile>
#include <QMediaPlayer>
#include <QTemporaryDir>
#include <QTest>

using namespace ostrane;

/// The ringer on a sound server of the test's own, with a manual clock for its waits.
class TestRinger : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<test::PrivateSoundServer> m_daemon;
    std::unique_ptr<test::ManualScheduler> m_clock;
    std::unique_ptr<Ringer> m_ringer;
    int m_alerts = 0;

    /// How many 0.3-second tone lists the ringer has started (each asks for its end 0.5 s on).
    qsizetype beepsStarted() const { return m_clock->requestedDelays().count(0.5); }

private Q_SLOTS:
    void initTestCase()
    {
        m_daemon = std::make_unique<test::PrivateSoundServer>(test::PrivateSoundServer::Scope::processDefault);
        if (!m_daemon->isRunning())
            QSKIP(qPrintable(m_daemon->problem()));
    }

    void init()
    {
        m_clock = std::make_unique<test::ManualScheduler>();
        m_ringer = std::make_unique<Ringer>(*m_clock);
        m_alerts = 0;
        m_ringer->setAlert([this] { ++m_alerts; });
    }

    void cleanup()
    {
        m_ringer.reset();
        m_clock.reset();
    }

    void noOutputPlaysTheAlert()
    {
        // The server has no speaker yet.
        m_ringer->playTones({{{440}, 0.1}}, std::nullopt, 0.5);
        QCOMPARE(m_alerts, 1);
        QCOMPARE(m_ringer->toneEngine(), nullptr);

        QVERIFY(m_daemon->addSpeaker(u"desk_speaker"_qs, u"Desk Speaker"_qs) >= 0);
        QVERIFY(m_daemon->addSpeaker(u"usb_headset"_qs, u"USB Headset"_qs) >= 0);
        QVERIFY(m_daemon->setDefaultSpeaker(u"desk_speaker"_qs));
        QTRY_VERIFY(deviceIDForUID(u"usb_headset"_qs, AudioDeviceKind::output));
    }

    void everyRingtoneHasItsSound()
    {
        for (const Ringtone &ringtone : Ringtone::catalogue())
            QVERIFY2(QFile::exists(u":/sounds/Ringtones/"_qs + ringtone.id + u".wav"_qs), qPrintable(ringtone.id));
        QVERIFY(QFile::exists(u":/sounds/alert.wav"_qs));
    }

    void ringKeepsOneLoopPerOutput()
    {
        m_ringer->ring(u"front-desk"_qs, u"usb_headset"_qs);
        QMediaPlayer *first = m_ringer->player();
        QVERIFY(first);
        QCOMPARE(first->loops(), int(QMediaPlayer::Infinite));
        QCOMPARE(m_ringer->playing(), (Ringer::Playing{u"front-desk"_qs, u"usb_headset"_qs}));
        QTRY_COMPARE(m_daemon->playbackDevices(), QStringList{u"usb_headset"_qs});

        m_ringer->ring(u"front-desk"_qs, u"usb_headset"_qs);
        QCOMPARE(m_ringer->player(), first);

        // Another output restarts the ringtone there.
        m_ringer->ring(u"front-desk"_qs, std::nullopt);
        QCOMPARE(m_ringer->playing(), (Ringer::Playing{u"front-desk"_qs, std::nullopt}));
        QTRY_COMPARE(m_daemon->playbackDevices(), QStringList{u"desk_speaker"_qs});

        m_ringer->stop();
        QCOMPARE(m_ringer->player(), nullptr);
        QCOMPARE(m_ringer->playing(), std::nullopt);
        QTRY_VERIFY(m_daemon->playbackDevices().isEmpty());
        QCOMPARE(m_alerts, 0);
    }

    void missingSoundFiles()
    {
        QTemporaryDir empty;
        m_ringer->setSoundFolder(empty.path());
        m_ringer->ring(u"halo"_qs, std::nullopt);
        QCOMPARE(m_alerts, 1);
        QCOMPARE(m_ringer->player(), nullptr);
        // A preview stays silent.
        m_ringer->playSample(u"halo"_qs, std::nullopt);
        QCOMPARE(m_alerts, 1);
        QCOMPARE(m_ringer->player(), nullptr);
        // A ringtone name is never a path.
        m_ringer->ring(u"../alert"_qs, std::nullopt);
        QCOMPARE(m_ringer->player(), nullptr);

        // A file at the top of the folder serves when the ringtone folder lacks it.
        QVERIFY(QFile::copy(u":/sounds/Ringtones/halo.wav"_qs, empty.filePath(u"halo.wav"_qs)));
        m_ringer->ring(u"halo"_qs, std::nullopt);
        QVERIFY(m_ringer->player());
        QCOMPARE(m_alerts, 2);
    }

    void previewToggles()
    {
        m_ringer->ring(u"landline"_qs, std::nullopt);
        // A preview replaces the ringing.
        m_ringer->playSample(u"crystal"_qs, u"usb_headset"_qs);
        QCOMPARE(m_ringer->playing(), (Ringer::Playing{u"crystal"_qs, u"usb_headset"_qs}));
        QCOMPARE(m_ringer->player()->loops(), 1);
        // A second press of the same ringtone, on any output, stops it.
        m_ringer->playSample(u"crystal"_qs, std::nullopt);
        QCOMPARE(m_ringer->player(), nullptr);
        QCOMPARE(m_ringer->playing(), std::nullopt);
    }

    void callWaitingBeep()
    {
        m_ringer->startCallWaitingBeep(u"usb_headset"_qs);
        QVERIFY(m_ringer->isBeeping());
        QVERIFY(m_ringer->toneEngine());
        QCOMPARE(beepsStarted(), 1);
        // Already running: not restarted, not even for another output.
        m_ringer->startCallWaitingBeep(u"desk_speaker"_qs);
        QCOMPARE(beepsStarted(), 1);

        m_clock->advance(10);
        QCOMPARE(beepsStarted(), 2);
        m_clock->advance(10);
        QCOMPARE(beepsStarted(), 3);

        m_ringer->stopCallWaitingBeep();
        QVERIFY(!m_ringer->isBeeping());
        m_clock->advance(30);
        QCOMPARE(beepsStarted(), 3);
        QCOMPARE(m_alerts, 0);
    }

    void toneEngineLifetime()
    {
        // Two tones of 0.3 s keep their engine for 0.8 s.
        m_ringer->playTones({{{440}, 0.3}, {{660}, 0.3}}, std::nullopt, 0.5);
        QVERIFY(m_ringer->toneEngine());
        m_clock->advance(0.79);
        QVERIFY(m_ringer->toneEngine());
        m_clock->advance(0.02);
        QCOMPARE(m_ringer->toneEngine(), nullptr);

        // A newer list replaces the engine at once; only its own wait ends it.
        m_ringer->playTones({{{440}, 0.3}}, std::nullopt, 0.5);
        // (Watched, not compared by address: the new engine can take the old one's memory.)
        bool firstGone = false;
        connect(m_ringer->toneEngine(), &QObject::destroyed, this, [&firstGone] { firstGone = true; });
        m_clock->advance(0.1);
        m_ringer->playTones({{{440}, 0.3}}, u"usb_headset"_qs, 0.5);
        QVERIFY(firstGone);
        QVERIFY(m_ringer->toneEngine());
        m_clock->advance(0.45);
        QVERIFY(m_ringer->toneEngine());
        m_clock->advance(0.06);
        QCOMPARE(m_ringer->toneEngine(), nullptr);
    }

    // As when the app quits during a ring: the ringer goes while its player and tone engine play.
    void aRingerGoneMidRingLeavesNoStream()
    {
        m_ringer->ring(u"front-desk"_qs, u"usb_headset"_qs);
        m_ringer->startCallWaitingBeep(u"desk_speaker"_qs);
        QTRY_COMPARE(m_daemon->playbackDevices().size(), 2);
        m_ringer.reset();
        QTRY_VERIFY(m_daemon->playbackDevices().isEmpty());
    }

    void fakeRingerIsSilent()
    {
        m_ringer->setFake(true);
        m_ringer->ring(u"halo"_qs, std::nullopt);
        m_ringer->playSample(u"halo"_qs, std::nullopt);
        m_ringer->startCallWaitingBeep(std::nullopt);
        QCOMPARE(m_ringer->player(), nullptr);
        QVERIFY(!m_ringer->isBeeping());
        QCOMPARE(m_ringer->toneEngine(), nullptr);
        QCOMPARE(m_alerts, 0);
    }

    void keyTones()
    {
        const auto &table = Ringer::keyTones();
        QCOMPARE(table.size(), 12);
        QCOMPARE(table.value(u"1"_qs), (QList<double>{697, 1209}));
        QCOMPARE(table.value(u"5"_qs), (QList<double>{770, 1336}));
        QCOMPARE(table.value(u"9"_qs), (QList<double>{852, 1477}));
        QCOMPARE(table.value(u"*"_qs), (QList<double>{941, 1209}));
        QCOMPARE(table.value(u"0"_qs), (QList<double>{941, 1336}));
        QCOMPARE(table.value(u"#"_qs), (QList<double>{941, 1477}));
    }
};

OSTRANE_TEST_MAIN(TestRinger)
#include "tst_Ringer.moc"
