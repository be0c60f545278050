// The call's microphone element on a real sound server of the test's own: what it records and
// the times it gives each block, and how it ends when the server fails, vanishes or hangs.

#include "support/TestRegistry.h"
#include "support/audio/PrivateSoundServer.h"
#include "support/audio/TestPipeline.h"
#include "support/audio/ToneReading.h"

#include <QElapsedTimer>
#include <QLocalServer>
#include <QMutex>
#include <QTemporaryDir>
#include <QTest>

using namespace ostrane;

namespace {

/// One buffer as it left the element, with the pipeline's running time then.
struct Block {
    // An unset time must stay distinct from 0, which is a valid time for a first block.
    GstClockTime pts = GST_CLOCK_TIME_NONE;
    GstClockTime duration = GST_CLOCK_TIME_NONE;
    // Running time, that is clock time less the element's base time, so that it can be set against
    // pts.
    GstClockTime arrived = 0;
    gsize bytes = 0;
    bool discontinuous = false;
};

/// A pipeline of the element into a fake sink, with what came out of the element.
class Capture : public test::TestPipeline
{
public:
    // Names the element "capture" so that it can be found again, and probes its source pad, ahead
    // of the capsfilter. The caps are filled into the second literal only, so percent signs in the
    // element text are not taken as placeholders. With sync=false the sink does not hold blocks
    // back until their time.
    explicit Capture(const QString &element, const QString &caps = u"audio/x-raw,rate=16000,channels=1"_qs)
        : TestPipeline(element + u" name=capture ! capsfilter caps=\"%1\" ! fakesink sync=false"_qs.arg(caps))
    {
        GstElement *capture = this->element("capture");
        GstPad *pad = gst_element_get_static_pad(capture, "src");
        gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, &Capture::onBuffer, this, nullptr);
        // Both lookups returned a reference of their own. The probe stays on the pad after these
        // are given back.
        gst_object_unref(pad);
        gst_object_unref(capture);
    }
    // Must stop here and not wait for the base class: the lock and the lists are destroyed before
    // the base destructor runs, and the probe writes to them while data flows.
    ~Capture() { stop(); }

    // The probe holds the address of this object, so a copy would not receive any blocks.
    Capture(const Capture &) = delete;
    Capture &operator=(const Capture &) = delete;

    qsizetype blockCount() const
    {
        // The probe appends from the pipeline's streaming thread while the test polls from its
        // own.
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

private:
    // Notes each buffer's times, size and first channel as it leaves the element, then lets it
    // pass on unchanged.
    static GstPadProbeReturn onBuffer(GstPad *pad, GstPadProbeInfo *info, gpointer data)
    {
        auto *self = static_cast<Capture *>(data);
        GstBuffer *buffer = GST_PAD_PROBE_INFO_BUFFER(info);
        Block block{GST_BUFFER_PTS(buffer), GST_BUFFER_DURATION(buffer), 0, gst_buffer_get_size(buffer),
                    GST_BUFFER_FLAG_IS_SET(buffer, GST_BUFFER_FLAG_DISCONT)};
        GstElement *element = gst_pad_get_parent_element(pad);
        GstClock *clock = gst_element_get_clock(element);
        // The clock gives absolute time; taking off the base time turns it into the pipeline's
        // running time.
        block.arrived = gst_clock_get_time(clock) - gst_element_get_base_time(element);
        gst_object_unref(clock);
        int channels = 1;
        GstCaps *caps = gst_pad_get_current_caps(pad);
        gst_structure_get_int(gst_caps_get_structure(caps, 0), "channels", &channels);
        gst_caps_unref(caps);
        gst_object_unref(element);
        GstMapInfo map;
        gst_buffer_map(buffer, &map, GST_MAP_READ);
        // Held to the end of the function, so a block and its samples are added under one lock.
        const QMutexLocker locker(&self->m_lock);
        const auto *pcm = reinterpret_cast<const qint16 *>(map.data);
        // Samples are 16 bit and interleaved, so stepping by the channel count keeps the first
        // channel. A stereo block of 3840 bytes holds 1920 values and adds 960 samples.
        for (gsize i = 0; i < map.size / 2; i += gsize(channels))
            self->m_samples.append(pcm[i]);
        gst_buffer_unmap(buffer, &map);
        self->m_blocks.append(block);
        return GST_PAD_PROBE_OK;
    }

    mutable QMutex m_lock;
    QList<Block> m_blocks;
    QList<qint16> m_samples;
};

// Gives only the element and its properties, because Capture appends the name and the rest of the
// pipeline. Both values go in through one arg call, so a percent sign in the address is not
// replaced by the device.
QString sourceOn(const test::PrivateSoundServer &server, const QString &device)
{
    return u"ostranesoundsrc server=\"%1\" device=\"%2\""_qs.arg(server.address(), device);
}

} // namespace

// The slots run a Capture against a sound server, wait until enough blocks have come or an error
// is reported, and then judge the recorded blocks, the error text or the time taken to stop.
class TestSoundSource : public QObject
{
    Q_OBJECT

private:
    // Shared by the slots that leave the server running; the failure test starts its own, since it
    // kills or suspends it.
    std::unique_ptr<test::PrivateSoundServer> m_server;

    /// A server of the test's own with a microphone that hears a steady tone; skips without one.
    static std::unique_ptr<test::PrivateSoundServer> serverWithATone()
    {
        auto server = std::make_unique<test::PrivateSoundServer>();
        // Null means the server runs but the microphone could not be added. A server that did not
        // start is still returned, so that the caller can report its problem.
        if (server->isRunning() && server->addSteadyMicrophone(u"desk_mic"_qs, u"Desk Microphone"_qs, test::toneHz) < 0)
            return nullptr;
        return server;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_server = serverWithATone();
        // A failed microphone fails the whole test, while a server that does not run only skips
        // it.
        QVERIFY(m_server);
        if (!m_server->isRunning())
            QSKIP(qPrintable(m_server->problem()));
    }

    void recordsTheToneInTheAskedFormat_data()
    {
        QTest::addColumn<QString>("caps");
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("blockBytes");
        // A block is 20 ms of 16-bit samples: 16000 / 50 * 2 bytes is 640. The next row has 48000
        // / 50 * 2 channels * 2 bytes, which is 3840.
        QTest::newRow("a call's voice") << u"audio/x-raw,rate=16000,channels=1"_qs << 16000 << 640;
        QTest::newRow("the server's rate, two channels") << u"audio/x-raw,rate=48000,channels=2"_qs << 48000 << 3840;
        // With neither rate nor channels asked for, the element is expected to settle on 48000 and
        // one channel: 960 samples, 1920 bytes.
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
        const double cpuBefore = test::processCpuMs();
        QTRY_VERIFY_WITH_TIMEOUT(capture.blockCount() >= 75, 10000); // 1.5 s
        // Processor time over wall time, both in milliseconds. If the wait takes 1500 ms, the
        // limit of 0.3 below allows 450 ms.
        const double cpuShare = (test::processCpuMs() - cpuBefore) / double(wall.elapsed());
        QTRY_VERIFY(m_server->captureDevices().contains(u"desk_mic"_qs));

        // A live source: its latency is a block at least.
        GstQuery *latency = gst_query_new_latency();
        GstElement *source = capture.element("capture");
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
        // Drops the first 100 ms, 1600 samples at 16 kHz. The list holds one channel only, so the
        // count is right for stereo too.
        const QList<qint16> samples = capture.samples().mid(rate / 10); // past the stream's start
        const test::ToneReading tone = test::readTone(samples, rate);
        QVERIFY2(std::abs(tone.hertz - test::toneHz) < 10, qPrintable(QString::number(tone.hertz)));
        // Only a lower bound: it tells a recorded tone from near silence, without fixing the
        // microphone's loudness.
        QVERIFY2(tone.dbfs > -30, qPrintable(QString::number(tone.dbfs)));
        // Between blocks the thread sleeps: a loop that spins would take the whole wait.
        QVERIFY2(cpuShare < 0.3, qPrintable(QString::number(cpuShare)));
    }

    void timesEachBlockWhenItWasCaptured()
    {
        Capture capture(sourceOn(*m_server, u"desk_mic"_qs));
        capture.play();
        QTRY_VERIFY_WITH_TIMEOUT(capture.blockCount() >= 150, 10000); // 3 s
        const QList<Block> blocks = capture.blocks();
        // The first block has nothing before it and must be marked as a break; the loop below
        // requires that no later one is.
        QVERIFY(blocks.first().discontinuous);
        for (qsizetype i = 0; i < blocks.size(); ++i) {
            const Block &block = blocks.at(i);
            QVERIFY(GST_CLOCK_TIME_IS_VALID(block.pts));
            // A block leaves once its last sample is in: at its end, and not long after it (a
            // monitor's sound comes a little before it is played).
            const auto late = GST_CLOCK_DIFF(block.pts + block.duration, block.arrived);
            // The difference is signed, so an early block counts as negative. A block with pts 100
            // ms that arrives at 125 ms ended at 120 and is 5 ms late, within the limits.
            QVERIFY2(late > -5 * GST_MSECOND && late < 60 * GST_MSECOND,
                     qPrintable(u"block %1 left %2 ms after its end"_qs.arg(i).arg(double(late) / 1e6)));
            if (i == 0)
                continue;
            // One line of times: each block starts about where the last ended.
            QVERIFY2(!block.discontinuous, qPrintable(u"block %1"_qs.arg(i)));
            const auto step = GST_CLOCK_DIFF(blocks.at(i - 1).pts, block.pts);
            // Allows 3 ms either way around the 20 ms block, so a lost block, which would make a
            // step of about 40 ms, fails.
            QVERIFY2(step > 17 * GST_MSECOND && step < 23 * GST_MSECOND,
                     qPrintable(u"block %1 starts %2 ms after the last"_qs.arg(i).arg(double(step) / 1e6)));
        }
    }

    // The second column is a part of the error text that must appear, not the whole message.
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
        const QString error = capture.resourceError(5000);
        QVERIFY2(error.contains(said), qPrintable(error));
        // An element that has already failed must stop promptly too.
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
        // Ten blocks are 200 ms of sound, so the server fails during a recording and not while the
        // stream is being set up.
        QTRY_VERIFY_WITH_TIMEOUT(capture.blockCount() >= 10, 10000);
        if (killed) {
            server->kill();
            const QString error = capture.resourceError(5000);
            QVERIFY2(error.contains(u"Lost the sound server"_qs), qPrintable(error));
        } else {
            // No error is awaited in this branch. It brings the element to the point where it
            // waits on a silent server, and the stop below must break that wait.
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
        // Declared after the folder and so destroyed before it, which closes the socket before its
        // directory is removed.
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
        // The first pipeline is gone by now. This one is not stopped early, so the element's own
        // time limit must run out and give the error within 8 seconds.
        Capture capture(u"ostranesoundsrc server=\"unix:%1\""_qs.arg(silent.fullServerName()));
        capture.play();
        const QString error = capture.resourceError(8000);
        QVERIFY2(error.contains(u"did not answer"_qs), qPrintable(error));
    }
};

OSTRANE_TEST_MAIN(TestSoundSource)
#include "tst_SoundSource.moc"
