// The call's speaker element on a real sound server of the test's own: the tone it plays as the
// speaker's monitor hears it, the delay it reports, and how it ends when the server fails,
// vanishes or hangs.

#include "support/TestRegistry.h"
#include "support/audio/PrivateSoundServer.h"
#include "support/audio/TestPipeline.h"
#include "support/audio/ToneReading.h"

#include <QElapsedTimer>
#include <QLocalServer>
#include <QMutex>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace ostrane;

namespace {

/// The tone's amplitude: a sine of half the full scale is -9 dBFS.
constexpr double toneVolume = 0.5;
constexpr double toneDbfs = -9.03;
constexpr int earRate = 16000;

QString speakerOn(const test::PrivateSoundServer &server, const QString &device, int rate = 16000, int channels = 1)
{
    return u"audiotestsrc is-live=true freq=%1 volume=%2 samplesperbuffer=%3 ! "
           "audio/x-raw,format=S16LE,rate=%4,channels=%5 ! "
           "ostranesoundsink name=speaker latency-time=20000 buffer-time=80000 server=\"%6\" device=\"%7\""_qs
               .arg(test::toneHz)
               .arg(toneVolume)
               .arg(rate / 50)
               .arg(rate)
               .arg(channels)
               .arg(server.address(), device);
}

/// What a speaker's monitor hears, through the microphone element, in 16 kHz mono.
class Ear : public test::TestPipeline
{
public:
    Ear(const test::PrivateSoundServer &server, const QString &speaker)
        : TestPipeline(u"ostranesoundsrc server=\"%1\" device=\"%2.monitor\" ! audio/x-raw,rate=%3,channels=1 ! "
                       "fakesink name=ear sync=false signal-handoffs=true"_qs.arg(server.address(), speaker)
                           .arg(earRate))
    {
        GstElement *ear = element("ear");
        g_signal_connect(ear, "handoff", G_CALLBACK(&Ear::onBuffer), this);
        gst_object_unref(ear);
    }
    ~Ear() { stop(); }

    Ear(const Ear &) = delete;
    Ear &operator=(const Ear &) = delete;

    QList<qint16> samples() const
    {
        const QMutexLocker locker(&m_lock);
        return m_samples;
    }

private:
    static void onBuffer(GstElement *, GstBuffer *buffer, GstPad *, gpointer data)
    {
        auto *self = static_cast<Ear *>(data);
        GstMapInfo map;
        gst_buffer_map(buffer, &map, GST_MAP_READ);
        const auto *pcm = reinterpret_cast<const qint16 *>(map.data);
        const QMutexLocker locker(&self->m_lock);
        self->m_samples.append(QList<qint16>(pcm, pcm + map.size / 2));
        gst_buffer_unmap(buffer, &map);
    }

    mutable QMutex m_lock;
    QList<qint16> m_samples;
};

/// The least latency an element reports.
GstClockTime leastLatency(GstElement *element)
{
    GstQuery *query = gst_query_new_latency();
    GstClockTime least = GST_CLOCK_TIME_NONE;
    if (gst_element_query(element, query))
        gst_query_parse_latency(query, nullptr, &least, nullptr);
    gst_query_unref(query);
    return least;
}

} // namespace

class TestSoundSink : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<test::PrivateSoundServer> m_server;

    /// A server of the test's own with a speaker; skips without one.
    static std::unique_ptr<test::PrivateSoundServer> serverWithASpeaker()
    {
        auto server = std::make_unique<test::PrivateSoundServer>();
        if (server->isRunning() && server->addSpeaker(u"desk_speaker"_qs, u"Desk Speaker"_qs) < 0)
            return nullptr;
        return server;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_server = serverWithASpeaker();
        QVERIFY(m_server);
        if (!m_server->isRunning())
            QSKIP(qPrintable(m_server->problem()));
    }

    void playsTheToneAsItCame_data()
    {
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("channels");
        QTest::newRow("a call's voice") << 16000 << 1;
        QTest::newRow("the server's rate, two channels") << 48000 << 2;
    }

    void playsTheToneAsItCame()
    {
        QFETCH(int, rate);
        QFETCH(int, channels);
        Ear ear(*m_server, u"desk_speaker"_qs);
        ear.play();
        test::TestPipeline speaker(speakerOn(*m_server, u"desk_speaker"_qs, rate, channels));
        speaker.play();
        QTRY_VERIFY(m_server->playbackDevices().contains(u"desk_speaker"_qs));
        // A second and a half of the monitor once the tone has been on it steadily for 300 ms
        // (the test's null speaker first sleeps out its idle latency of up to two seconds).
        const auto quietBelow = toneDbfs - 3;
        QTRY_VERIFY_WITH_TIMEOUT(
            ear.samples().size() > earRate * 3 / 10
                && test::gapsIn(ear.samples().mid(ear.samples().size() - earRate * 3 / 10), earRate, quietBelow)
                       .isEmpty(),
            8000);
        const qsizetype from = ear.samples().size();
        QElapsedTimer wall;
        wall.start();
        const double cpuBefore = test::processCpuMs();
        QTRY_VERIFY_WITH_TIMEOUT(ear.samples().size() >= from + earRate * 3 / 2, 5000);
        const double cpuShare = (test::processCpuMs() - cpuBefore) / double(wall.elapsed());
        const QList<qint16> heard = ear.samples().mid(from, earRate * 3 / 2);

        // No block lost: neither silence nor a jump in the tone's phase (sound left out). On a
        // loaded machine a thread can wake later than the server's buffer lasts; the speaker
        // then falls silent until the late blocks come, and the tone goes on out of step: one
        // such break, silent for at most 30 ms, is a hiccup; a second break is a fault.
        const QList<test::Gap> gaps = test::gapsIn(heard, earRate, quietBelow);
        const QList<int> jumps = test::phaseJumpsIn(heard, earRate, test::toneHz, quietBelow);
        QStringList breaks;
        for (const test::Gap &gap : gaps)
            breaks.append(u"%1 ms silent at %2 ms"_qs.arg(gap.lengthMs).arg(gap.atMs));
        for (const int at : jumps) {
            const bool afterAGap = std::any_of(gaps.begin(), gaps.end(), [at](const test::Gap &gap) {
                return at >= gap.atMs && at <= gap.atMs + gap.lengthMs + 10;
            });
            if (!afterAGap)
                breaks.append(u"out of step at %1 ms"_qs.arg(at));
        }
        if (!breaks.isEmpty())
            qInfo("the tone broke: %s", qPrintable(breaks.join(u", "_qs)));
        QVERIFY2(breaks.size() <= 1
                     && std::all_of(gaps.begin(), gaps.end(), [](const test::Gap &gap) { return gap.lengthMs <= 30; }),
                 qPrintable(breaks.join(u", "_qs)));
        const test::ToneReading tone = test::readTone(test::withoutGaps(heard, earRate, gaps), earRate);
        QVERIFY2(std::abs(tone.hertz - test::toneHz) < 5, qPrintable(QString::number(tone.hertz)));
        QVERIFY2(std::abs(tone.dbfs - toneDbfs) < 1.5, qPrintable(QString::number(tone.dbfs)));
        // Between blocks both threads sleep: a loop that spins would take the whole wait.
        QVERIFY2(cpuShare < 0.3, qPrintable(QString::number(cpuShare)));

        // The delay it adds to the source's: what the server holds and the device, 80 ms asked.
        GstElement *sink = speaker.element("speaker");
        GstPad *sourcePad = gst_element_get_static_pad(sink, "sink");
        GstQuery *upstream = gst_query_new_latency();
        QVERIFY(gst_pad_peer_query(sourcePad, upstream));
        GstClockTime upstreamLeast = 0;
        gst_query_parse_latency(upstream, nullptr, &upstreamLeast, nullptr);
        gst_query_unref(upstream);
        gst_object_unref(sourcePad);
        const GstClockTime least = leastLatency(sink);
        gst_object_unref(sink);
        QVERIFY(GST_CLOCK_TIME_IS_VALID(least));
        const auto own = GST_CLOCK_DIFF(upstreamLeast, least);
        QVERIFY2(own >= 70 * GST_MSECOND && own <= 120 * GST_MSECOND, qPrintable(QString::number(double(own) / 1e6)));
    }

    void reportsWhatKeepsItFromPlaying_data()
    {
        QTest::addColumn<QString>("device");
        QTest::addColumn<bool>("noServer");
        QTest::addColumn<QString>("said");
        QTest::newRow("a missing device") << u"unplugged_speaker"_qs << false << u"unplugged_speaker"_qs;
        QTest::newRow("no server") << u"desk_speaker"_qs << true << u"Could not reach the sound server"_qs;
    }

    void reportsWhatKeepsItFromPlaying()
    {
        QFETCH(QString, device);
        QFETCH(bool, noServer);
        QFETCH(QString, said);
        QString description = speakerOn(*m_server, device);
        if (noServer)
            description.replace(m_server->address(), u"unix:/nonexistent/native"_qs);
        test::TestPipeline speaker(description);
        speaker.play();
        const QString error = speaker.resourceError(5000);
        QVERIFY2(error.contains(said), qPrintable(error));
        QVERIFY(speaker.stopMs() < 1000);
    }

    void endsWellWhenTheServerFails_data()
    {
        QTest::addColumn<bool>("killed");
        QTest::newRow("killed") << true;
        QTest::newRow("hung") << false;
    }

    void endsWellWhenTheServerFails()
    {
        QFETCH(bool, killed);
        const auto server = serverWithASpeaker();
        QVERIFY(server && server->isRunning());
        test::TestPipeline speaker(speakerOn(*server, u"desk_speaker"_qs));
        speaker.play();
        QTRY_VERIFY_WITH_TIMEOUT(server->playbackDevices().contains(u"desk_speaker"_qs), 5000);
        if (killed) {
            server->kill();
            const QString error = speaker.resourceError(5000);
            QVERIFY2(error.contains(u"Lost the sound server"_qs), qPrintable(error));
        } else {
            QVERIFY(server->suspend(true));
            // The server's buffer fills; then the thread waits on the server.
            const GstClockTime suspended = speaker.runningTime();
            QTRY_VERIFY_WITH_TIMEOUT(speaker.runningTime() > suspended + 300 * GST_MSECOND, 5000);
        }
        const qint64 stopping = speaker.stopMs();
        QVERIFY2(stopping < 1000, qPrintable(QString::number(stopping)));
        if (!killed)
            QVERIFY(server->suspend(false));
    }

    void givesUpOnAServerThatNeverAnswers()
    {
        // A server that takes the connection and then says nothing.
        QTemporaryDir folder;
        QLocalServer silent;
        QVERIFY(silent.listen(folder.filePath(u"native"_qs)));
        const QString description = speakerOn(*m_server, u"desk_speaker"_qs)
                                        .replace(m_server->address(), u"unix:"_qs + silent.fullServerName());
        {
            test::TestPipeline speaker(description);
            speaker.play();
            QTRY_VERIFY_WITH_TIMEOUT(silent.hasPendingConnections(), 5000);
            // Stopping does not wait for the answer.
            const qint64 stopping = speaker.stopMs();
            QVERIFY2(stopping < 1000, qPrintable(QString::number(stopping)));
        }
        test::TestPipeline speaker(description);
        speaker.play();
        const QString error = speaker.resourceError(8000);
        QVERIFY2(error.contains(u"did not answer"_qs), qPrintable(error));
    }
};

OSTRANE_TEST_MAIN(TestSoundSink)
#include "tst_SoundSink.moc"
