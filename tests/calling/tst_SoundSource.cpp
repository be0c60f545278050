// The call's microphone element on a real sound server of the test's own: what it records and
// the times it gives each block, and how it ends when the server fails, vanishes or hangs.

#include "calling/mediaroom/GstSupport.h"
#include "support/TestRegistry.h"
#include "support/audio/PrivateSoundServer.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QMutex>
#include <QTemporaryDir>
#include <QTest>

#include <gst/gst.h>

#include <sys/resource.h>

#include <cmath>

using namespace ostrane;

namespace {

/// The tone the test microphone hears.
constexpr int toneHz = 440;

/// One buffer as it left the element, with the pipeline's running time then.
struct Block {
    GstClockTime pts = GST_CLOCK_TIME_NONE;
    GstClockTime duration = GST_CLOCK_TIME_NONE;
    GstClockTime arrived = 0;
    gsize bytes = 0;
    bool discontinuous = false;
};

/// A pipeline of the element into a fake sink, with what came out of the element.
class Capture
{
public:
    explicit Capture(const QString &element, const QString &caps = u"audio/x-raw,rate=16000,channels=1"_qs)
    {
        gst::ensureInitialised();
        const QByteArray description =
            (element + u" name=capture ! capsfilter caps=\"%1\" ! fakesink sync=false"_qs.arg(caps)).toUtf8();
        GError *error = nullptr;
        m_pipeline = gst_parse_launch(description.constData(), &error);
        if (error) {
            qWarning() << error->message;
            g_error_free(error);
        }
        GstElement *capture = gst_bin_get_by_name(GST_BIN(m_pipeline), "capture");
        GstPad *pad = gst_element_get_static_pad(capture, "src");
        gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, &Capture::onBuffer, this, nullptr);
        gst_object_unref(pad);
        gst_object_unref(capture);
    }

    ~Capture()
    {
        gst_element_set_state(m_pipeline, GST_STATE_NULL);
        gst_object_unref(m_pipeline);
    }

    Capture(const Capture &) = delete;
    Capture &operator=(const Capture &) = delete;

    GstElement *pipeline() const { return m_pipeline; }
    void play() const { gst_element_set_state(m_pipeline, GST_STATE_PLAYING); }

    /// How long it takes the pipeline to stop.
    qint64 stopMs() const
    {
        QElapsedTimer clock;
        clock.start();
        gst_element_set_state(m_pipeline, GST_STATE_NULL);
        return clock.elapsed();
    }

    qsizetype blockCount() const
    {
        const QMutexLocker locker(&m_lock);
        return m_blocks.size();
    }
    QList<Block> blocks() const
    {
        const QMutexLocker locker(&m_lock);
        return m_blocks;
    }
    /// The first channel's samples.
    QList<qint16> samples() const
    {
        const QMutexLocker locker(&m_lock);
        return m_samples;
    }
    /// The pipeline's running time now.
    GstClockTime runningTime() const
    {
        GstClock *clock = gst_element_get_clock(m_pipeline);
        const GstClockTime now = gst_clock_get_time(clock) - gst_element_get_base_time(m_pipeline);
        gst_object_unref(clock);
        return now;
    }

    /// The first error the pipeline posts within `ms`: its domain and text.
    std::optional<std::pair<GQuark, QString>> error(int ms) const
    {
        GstBus *bus = gst_element_get_bus(m_pipeline);
        GstMessage *message = gst_bus_timed_pop_filtered(bus, ms * GST_MSECOND, GST_MESSAGE_ERROR);
        gst_object_unref(bus);
        if (!message)
            return std::nullopt;
        GError *error = nullptr;
        gst_message_parse_error(message, &error, nullptr);
        std::pair result{error->domain, QString::fromUtf8(error->message)};
        g_error_free(error);
        gst_message_unref(message);
        return result;
    }

private:
    static GstPadProbeReturn onBuffer(GstPad *pad, GstPadProbeInfo *info, gpointer data)
    {
        auto *self = static_cast<Capture *>(data);
        GstBuffer *buffer = GST_PAD_PROBE_INFO_BUFFER(info);
        Block block{GST_BUFFER_PTS(buffer), GST_BUFFER_DURATION(buffer), 0, gst_buffer_get_size(buffer),
                    GST_BUFFER_FLAG_IS_SET(buffer, GST_BUFFER_FLAG_DISCONT)};
        GstElement *element = gst_pad_get_parent_element(pad);
        GstClock *clock = gst_element_get_clock(element);
        block.arrived = gst_clock_get_time(clock) - gst_element_get_base_time(element);
        gst_object_unref(clock);
        int channels = 1;
        GstCaps *caps = gst_pad_get_current_caps(pad);
        gst_structure_get_int(gst_caps_get_structure(caps, 0), "channels", &channels);
        gst_caps_unref(caps);
        gst_object_unref(element);
        GstMapInfo map;
        gst_buffer_map(buffer, &map, GST_MAP_READ);
        const QMutexLocker locker(&self->m_lock);
        const auto *pcm = reinterpret_cast<const qint16 *>(map.data);
        for (gsize i = 0; i < map.size / 2; i += gsize(channels))
            self->m_samples.append(pcm[i]);
        gst_buffer_unmap(buffer, &map);
        self->m_blocks.append(block);
        return GST_PAD_PROBE_OK;
    }

    GstElement *m_pipeline = nullptr;
    mutable QMutex m_lock;
    QList<Block> m_blocks;
    QList<qint16> m_samples;
};

/// The process's processor time so far, in milliseconds.
double processCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

QString sourceOn(const test::PrivateSoundServer &server, const QString &device)
{
    return u"ostranesoundsrc server=\"%1\" device=\"%2\""_qs.arg(server.address(), device);
}

} // namespace

class TestSoundSource : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<test::PrivateSoundServer> m_server;

    /// A server of the test's own with a microphone that hears a steady tone; skips without one.
    static std::unique_ptr<test::PrivateSoundServer> serverWithATone()
    {
        auto server = std::make_unique<test::PrivateSoundServer>();
        if (server->isRunning() && server->addSteadyMicrophone(u"desk_mic"_qs, u"Desk Microphone"_qs, toneHz) < 0)
            return nullptr;
        return server;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_server = serverWithATone();
        QVERIFY(m_server);
        if (!m_server->isRunning())
            QSKIP(qPrintable(m_server->problem()));
    }

    void recordsTheToneInTheAskedFormat_data()
    {
        QTest::addColumn<QString>("caps");
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("blockBytes");
        QTest::newRow("a call's voice") << u"audio/x-raw,rate=16000,channels=1"_qs << 16000 << 640;
        QTest::newRow("the server's rate, two channels") << u"audio/x-raw,rate=48000,channels=2"_qs << 48000 << 3840;
        QTest::newRow("left free") << u"audio/x-raw"_qs << 48000 << 1920;
    }

    void recordsTheToneInTheAskedFormat()
    {
        QFETCH(QString, caps);
        QFETCH(int, rate);
        QFETCH(int, blockBytes);
        Capture capture(sourceOn(*m_server, u"desk_mic"_qs), caps);
        capture.play();
        const QElapsedTimer wall = [] {
            QElapsedTimer clock;
            clock.start();
            return clock;
        }();
        const double cpuBefore = processCpuMs();
        QTRY_VERIFY_WITH_TIMEOUT(capture.blockCount() >= 75, 10000); // 1.5 s
        const double cpuShare = (processCpuMs() - cpuBefore) / double(wall.elapsed());
        QTRY_VERIFY(m_server->captureDevices().contains(u"desk_mic"_qs));

        // A live source: its latency is a block at least.
        GstQuery *latency = gst_query_new_latency();
        GstElement *source = gst_bin_get_by_name(GST_BIN(capture.pipeline()), "capture");
        QVERIFY(gst_element_query(source, latency));
        gst_object_unref(source);
        gboolean live = FALSE;
        GstClockTime least = 0;
        gst_query_parse_latency(latency, &live, &least, nullptr);
        gst_query_unref(latency);
        QVERIFY(live);
        QVERIFY2(least >= 20 * GST_MSECOND, qPrintable(QString::number(least)));

        // Blocks of 20 ms of the tone.
        const QList<Block> blocks = capture.blocks();
        for (const Block &block : blocks) {
            QCOMPARE(block.bytes, gsize(blockBytes));
            QCOMPARE(block.duration, 20 * GST_MSECOND);
        }
        const QList<qint16> samples = capture.samples().mid(rate / 10); // past the stream's start
        int crossings = 0;
        double power = 0;
        for (qsizetype i = 1; i < samples.size(); ++i) {
            crossings += (samples.at(i - 1) < 0) != (samples.at(i) < 0) ? 1 : 0;
            power += double(samples.at(i)) * samples.at(i);
        }
        const double seconds = double(samples.size()) / rate;
        const double hertz = crossings / 2.0 / seconds;
        const double dbfs = 10 * std::log10(power / double(samples.size())) - 20 * std::log10(32768.0);
        QVERIFY2(std::abs(hertz - toneHz) < 10, qPrintable(QString::number(hertz)));
        QVERIFY2(dbfs > -30, qPrintable(QString::number(dbfs)));
        // Between blocks the thread sleeps: a loop that spins would take the whole wait.
        QVERIFY2(cpuShare < 0.3, qPrintable(QString::number(cpuShare)));
    }

    void timesEachBlockWhenItWasCaptured()
    {
        Capture capture(sourceOn(*m_server, u"desk_mic"_qs));
        capture.play();
        QTRY_VERIFY_WITH_TIMEOUT(capture.blockCount() >= 150, 10000); // 3 s
        const QList<Block> blocks = capture.blocks();
        QVERIFY(blocks.first().discontinuous);
        for (qsizetype i = 0; i < blocks.size(); ++i) {
            const Block &block = blocks.at(i);
            QVERIFY(GST_CLOCK_TIME_IS_VALID(block.pts));
            // A block leaves once its last sample is in: at its end, and not long after it (a
            // monitor's sound comes a little before it is played).
            const auto late = GST_CLOCK_DIFF(block.pts + block.duration, block.arrived);
            QVERIFY2(late > -5 * GST_MSECOND && late < 60 * GST_MSECOND,
                     qPrintable(u"block %1 left %2 ms after its end"_qs.arg(i).arg(double(late) / 1e6)));
            if (i == 0)
                continue;
            // One line of times: each block starts about where the last ended.
            QVERIFY2(!block.discontinuous, qPrintable(u"block %1"_qs.arg(i)));
            const auto step = GST_CLOCK_DIFF(blocks.at(i - 1).pts, block.pts);
            QVERIFY2(step > 17 * GST_MSECOND && step < 23 * GST_MSECOND,
                     qPrintable(u"block %1 starts %2 ms after the last"_qs.arg(i).arg(double(step) / 1e6)));
        }
    }

    void reportsWhatKeepsItFromRecording_data()
    {
        QTest::addColumn<QString>("element");
        QTest::addColumn<QString>("said");
        QTest::newRow("a missing device") << sourceOn(*m_server, u"unplugged_mic"_qs) << u"unplugged_mic"_qs;
        QTest::newRow("no server") << u"ostranesoundsrc server=\"unix:/nonexistent/native\""_qs
                                   << u"Could not reach the sound server"_qs;
    }

    void reportsWhatKeepsItFromRecording()
    {
        QFETCH(QString, element);
        QFETCH(QString, said);
        Capture capture(element);
        capture.play();
        const auto error = capture.error(5000);
        QVERIFY(error);
        QCOMPARE(error->first, GST_RESOURCE_ERROR);
        QVERIFY2(error->second.contains(said), qPrintable(error->second));
        QVERIFY(capture.stopMs() < 1000);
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
        const auto server = serverWithATone();
        QVERIFY(server && server->isRunning());
        Capture capture(sourceOn(*server, u"desk_mic"_qs));
        capture.play();
        QTRY_VERIFY_WITH_TIMEOUT(capture.blockCount() >= 10, 10000);
        if (killed) {
            server->kill();
            const auto error = capture.error(5000);
            QVERIFY(error);
            QCOMPARE(error->first, GST_RESOURCE_ERROR);
            QVERIFY2(error->second.contains(u"Lost the sound server"_qs), qPrintable(error->second));
        } else {
            QVERIFY(server->suspend(true));
            // What the server had sent is read; then the thread waits on the server.
            QTRY_VERIFY_WITH_TIMEOUT(capture.runningTime() > capture.blocks().last().arrived + 200 * GST_MSECOND, 5000);
        }
        const qint64 stopping = capture.stopMs();
        QVERIFY2(stopping < 1000, qPrintable(QString::number(stopping)));
    }

    void givesUpOnAServerThatNeverAnswers()
    {
        // A server that takes the connection and then says nothing.
        QTemporaryDir folder;
        QLocalServer silent;
        QVERIFY(silent.listen(folder.filePath(u"native"_qs)));
        {
            Capture capture(u"ostranesoundsrc server=\"unix:%1\""_qs.arg(silent.fullServerName()));
            capture.play();
            QTRY_VERIFY_WITH_TIMEOUT(silent.hasPendingConnections(), 5000);
            // Stopping does not wait for the answer.
            const qint64 stopping = capture.stopMs();
            QVERIFY2(stopping < 1000, qPrintable(QString::number(stopping)));
        }
        Capture capture(u"ostranesoundsrc server=\"unix:%1\""_qs.arg(silent.fullServerName()));
        capture.play();
        const auto error = capture.error(8000);
        QVERIFY(error);
        QVERIFY2(error->second.contains(u"did not answer"_qs), qPrintable(error->second));
    }
};

OSTRANE_TEST_MAIN(TestSoundSource)
#include "tst_SoundSource.moc"
