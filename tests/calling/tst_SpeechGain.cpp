// The microphone's gain on 10 ms blocks of 16 kHz sound: quiet speech raised toward the target
// within a few seconds, loud speech left alone and never clipped, silence, hiss and what the
// processing took away (echo) not raised, a sudden loud burst held below full scale at once.

#include "calling/mediaroom/peer/SpeechGain.h"
#include "support/TestRegistry.h"
#include "support/audio/SpeechLike.h"

#include <QRandomGenerator>
#include <QTest>

#include <cmath>
#include <vector>

using namespace ostrane;

namespace {

constexpr int rate = 16000;
constexpr int blockSamples = rate / 100;

/// 10 ms blocks of speech (speechLike, which stays below full scale) scaled by `levelDb`, or of hiss
/// (white noise) at that RMS level.
class Talker
{
public:
    Talker(double levelDb, bool hiss)
        : m_amplitude(std::pow(10, levelDb / 20) * 32768)
        , m_hiss(hiss)
    {
    }

    std::vector<std::int16_t> next()
    {
        std::vector<std::int16_t> block(blockSamples);
        for (std::int16_t &sample : block) {
            const double value = m_hiss ? (QRandomGenerator::global()->generateDouble() * 2 - 1) * std::sqrt(3.0)
                                        : test::speechLike(m_frame++, rate);
            sample = std::int16_t(std::clamp(std::lround(value * m_amplitude), -32768L, 32767L));
        }
        return block;
    }

private:
    double m_amplitude;
    bool m_hiss;
    qint64 m_frame = 0;
};

double rmsDb(const std::vector<std::int16_t> &block)
{
    double sum = 0;
    for (const std::int16_t sample : block)
        sum += double(sample) * sample;
    return 20 * std::log10(std::sqrt(sum / double(block.size())) / 32768 + 1e-12);
}

int peak(const std::vector<std::int16_t> &block)
{
    int loudest = 0;
    for (const std::int16_t sample : block)
        loudest = std::max(loudest, std::abs(int(sample)));
    return loudest;
}

constexpr int ceilingSample = int(SpeechGain::ceiling * 32768) + 1;

enum class Raised { no, toTarget, byTheLargestGain };

} // namespace

class TestSpeechGain : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void followsTheSpeaker_data()
    {
        QTest::addColumn<double>("levelDb"); // the microphone's: speech's scale, noise's RMS (dBFS)
        QTest::addColumn<bool>("hiss");
        QTest::addColumn<double>("processingTakesDb"); // how much quieter the processing leaves it
        QTest::addColumn<Raised>("raised");
        QTest::newRow("quiet speech") << -20.0 << false << 0.0 << Raised::toTarget;
        QTest::newRow("quiet speech, noise suppression took a little") << -20.0 << false << 5.0 << Raised::toTarget;
        QTest::newRow("very quiet speech") << -40.0 << false << 0.0 << Raised::byTheLargestGain;
        QTest::newRow("loud speech") << -1.0 << false << 0.0 << Raised::no;
        QTest::newRow("silence") << -200.0 << false << 0.0 << Raised::no;
        QTest::newRow("hiss below speech") << -66.0 << true << 0.0 << Raised::no;
        QTest::newRow("echo the processing took away") << -6.0 << false << 20.0 << Raised::no;
        QTest::newRow("steady noise the processing took away") << -30.0 << true << 15.0 << Raised::no;
    }

    void followsTheSpeaker()
    {
        QFETCH(double, levelDb);
        QFETCH(bool, hiss);
        QFETCH(double, processingTakesDb);
        QFETCH(Raised, raised);
        SpeechGain gain(rate);
        Talker microphone(levelDb, hiss);
        Talker processed(levelDb - processingTakesDb, hiss);
        double loudestOut = -200; // the loudest block of the fifth second
        for (int block = 0; block < 500; ++block) {
            gain.captured(microphone.next());
            std::vector<std::int16_t> out = processed.next();
            gain.process(out);
            QVERIFY2(peak(out) <= ceilingSample, qPrintable(QString::number(peak(out))));
            if (block >= 400)
                loudestOut = std::max(loudestOut, rmsDb(out));
        }
        const QByteArray heard =
            QByteArray::number(gain.gainDb()) + " dB of gain, loudest " + QByteArray::number(loudestOut);
        switch (raised) {
        case Raised::toTarget:
            QVERIFY2(std::abs(loudestOut - SpeechGain::targetDb) <= 2, heard.constData());
            break;
        case Raised::byTheLargestGain:
            QVERIFY2(gain.gainDb() == SpeechGain::maxGainDb, heard.constData());
            break;
        case Raised::no:
            QVERIFY2(gain.gainDb() == 0, heard.constData());
            break;
        }
    }

    void holdsALoudBurstBelowFullScaleAtOnce()
    {
        // Quiet speech has raised the gain; then the speaker shouts (or knocks the microphone).
        SpeechGain gain(rate);
        Talker quiet(-30, false);
        for (int block = 0; block < 500; ++block) {
            std::vector<std::int16_t> samples = quiet.next();
            gain.captured(samples);
            gain.process(samples);
        }
        QVERIFY2(gain.gainDb() > 20, qPrintable(QString::number(gain.gainDb())));
        Talker shout(0, false);
        double loudest = -200;
        for (int block = 0; block < 100; ++block) {
            std::vector<std::int16_t> samples = shout.next();
            gain.captured(samples);
            gain.process(samples);
            QVERIFY2(peak(samples) <= ceilingSample, qPrintable(u"block %1: %2"_qs.arg(block).arg(peak(samples))));
            loudest = std::max(loudest, rmsDb(samples));
        }
        // Held, not silenced.
        QVERIFY2(loudest > -16, qPrintable(QString::number(loudest)));
        // Within a second the speech's level has followed the shout: no gain left.
        QCOMPARE(gain.gainDb(), 0.0);
    }
};

OSTRANE_TEST_MAIN(TestSpeechGain)
#include "tst_SpeechGain.moc"
