/*
 * Checks the microphone meter in three steps: the sum that turns samples into a level from 0 to 1,
 * the tap that cuts a byte stream into buffers, and metering of live sources. The live tests share
 * one private sound server, started in initTestCase, and are skipped when it does not run. Their
 * order matters: noMicrophone must come before metersTheChosenMicrophone, which adds sources to
 * that server.
 */
#include "calling/audio/DeviceIDForUID.h"
#include "calling/audio/LevelTap.h"
#include "calling/audio/MicrophoneLevel.h"
#include "foundation/core/Errors.h"
#include "support/EventsSettled.h"
#include "support/TestRegistry.h"
#include "support/audio/PrivateSoundServer.h"

#include <QTest>

#include <cmath>
#include <numbers>

using namespace ostrane;

namespace {

// A 440 Hz tone sampled at 48 kHz, by default as long as one buffer of the tap.
QList<float> sine(double amplitude, qsizetype frames = LevelTap::framesPerBuffer)
{
    QList<float> samples;
    for (qsizetype i = 0; i < frames; ++i)
        samples.append(float(amplitude * std::sin(2 * std::numbers::pi * 440 * double(i) / 48000)));
    return samples;
}

} // namespace

/// The meter's level of a buffer, and metering real microphones of a sound server of the
/// test's own (sine-wave sources).
class TestMicrophoneLevel : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<test::PrivateSoundServer> m_daemon;

private Q_SLOTS:
    void levelOf_data()
    {
        QTest::addColumn<QList<float>>("samples");
        QTest::addColumn<double>("level");
        // The expected levels follow 1 + dB/60, kept within 0 and 1, with dB taken from the root
        // mean square. A full sine has 1/√2, or −3.01 dB, so 1 − 3.01/60 = 0.9498. A constant
        // 0.0005 is about −66 dB and ends at 0; a constant 2.0 is about +6 dB and ends at 1.
        QTest::newRow("full-scale sine, about −3 dBFS") << sine(1.0) << 0.9498;
        QTest::newRow("silence") << QList<float>(2048, 0.0f) << 0.0;
        QTest::newRow("−30 dBFS") << QList<float>(2048, float(std::pow(10.0, -1.5))) << 0.5;
        QTest::newRow("−60 dBFS and below") << QList<float>(2048, 0.0005f) << 0.0;
        QTest::newRow("above full scale is capped") << QList<float>(2048, 2.0f) << 1.0;
    }

    void levelOf()
    {
        QFETCH(QList<float>, samples);
        QFETCH(double, level);
        const auto measured = LevelTap::levelOf(samples);
        QVERIFY(measured);
        QVERIFY2(std::abs(*measured - level) < 0.001, qPrintable(QString::number(*measured)));
        // An empty buffer has no level at all, which is not the same as the 0 of silence.
        QCOMPARE(LevelTap::levelOf({}), std::nullopt);
    }

    void tapCutsBuffersAndReadsTheFirstChannel()
    {
        // Stereo, 16-bit: a full-scale square on the left, silence on the right.
        QAudioFormat format;
        format.setSampleRate(48000);
        format.setChannelCount(2);
        format.setSampleFormat(QAudioFormat::Int16);
        QList<float> levels;
        LevelTap tap(format, [&levels](float level) { levels.append(level); });
        QList<qint16> frames;
        // Makes one and a half buffers of frames; each pass adds a left and a right value.
        for (int i = 0; i < 3 * LevelTap::framesPerBuffer / 2; ++i)
            frames << qint16(i % 2 ? 32767 : -32767) << 0;
        const QByteArray bytes(reinterpret_cast<const char *>(frames.constData()), frames.size() * 2);
        tap.write(bytes);
        // One full buffer gives one level, and the half left over waits in the tap.
        QCOMPARE(levels.size(), 1);
        // Mixing in the silent right channel would halve the amplitude, about 6 dB less, and give
        // a level near 0.9.
        QVERIFY(levels.first() > 0.99f);
        // A third of one and a half buffers is half a buffer, which completes the one left
        // waiting: the second level.
        tap.write(bytes.left(bytes.size() / 3));
        QCOMPARE(levels.size(), 2);
    }

    void initTestCase()
    {
        m_daemon = std::make_unique<test::PrivateSoundServer>(test::PrivateSoundServer::Scope::processDefault);
    }

    void noMicrophone()
    {
        if (!m_daemon->isRunning())
            QSKIP(qPrintable(m_daemon->problem()));
        MicrophoneLevel meter;
        try {
            meter.start(std::nullopt);
            QFAIL("metering started without a microphone");
        } catch (const ValidationError &error) {
            QCOMPARE(error.description(), u"No microphone was found. Connect one and it appears here."_qs);
        }
        // A start that throws must not leave the meter marked as running.
        QVERIFY(!meter.isMetering());
    }

    void metersTheChosenMicrophone()
    {
        if (!m_daemon->isRunning())
            QSKIP(qPrintable(m_daemon->problem()));
        QVERIFY(m_daemon->addMicrophone(u"desk_mic"_qs, u"Desk Microphone"_qs) >= 0);
        QVERIFY(m_daemon->addMicrophone(u"usb_headset_mic"_qs, u"USB Headset"_qs, 1000) >= 0);
        // A new source takes a moment to appear in the device list, so the lookup is repeated
        // until it does.
        QTRY_VERIFY(deviceIDForUID(u"usb_headset_mic"_qs, AudioDeviceKind::input));
        QCOMPARE(deviceIDForUID(u"usb_headset_mic"_qs, AudioDeviceKind::input)->id(), QByteArray("usb_headset_mic"));
        // A microphone's name is no speaker; an empty or unknown name finds nothing.
        QCOMPARE(deviceIDForUID(u"usb_headset_mic"_qs, AudioDeviceKind::output), std::nullopt);
        QCOMPARE(deviceIDForUID(QString(), AudioDeviceKind::input), std::nullopt);
        QCOMPARE(deviceIDForUID(u"unplugged_mic"_qs, AudioDeviceKind::input), std::nullopt);

        MicrophoneLevel meter;
        QList<float> levels;
        meter.setOnLevel([&levels](float level) { levels.append(level); });
        meter.start(u"usb_headset_mic"_qs);
        QVERIFY(meter.isMetering());
        QTRY_VERIFY(!levels.isEmpty());
        QVERIFY(levels.last() > 0.3f);
        // The level read from the meter is the one last passed to the callback.
        QCOMPARE(meter.level(), levels.last());
        QTRY_COMPARE(m_daemon->captureDevices().size(), 1);

        // Another microphone: the old engine stops before the new one starts.
        meter.start(u"desk_mic"_qs);
        QTRY_COMPARE(m_daemon->captureDevices().size(), 1);

        // Stopping zeroes the level without telling the view.
        const qsizetype told = levels.size();
        meter.stop();
        QCOMPARE(meter.level(), 0.0f);
        QVERIFY(!meter.isMetering());
        // Once the sound server has no capture left, no level can still be on its way.
        QTRY_COMPARE(m_daemon->captureDevices().size(), 0);
        test::eventsSettled();
        QCOMPARE(levels.size(), told);

        // A name no device has: the default microphone.
        meter.start(u"unplugged_mic"_qs);
        QTRY_VERIFY(levels.size() > told);
    }
};

OSTRANE_TEST_MAIN(TestMicrophoneLevel)
#include "tst_MicrophoneLevel.moc"
