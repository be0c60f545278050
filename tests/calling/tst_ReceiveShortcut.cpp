// Received packets past webrtcbin's receive queue: a source, the queue (leaking while the
// transport is held back, as webrtcbin sets it) and the DTLS/SRTP decoder, watched at the
// decoder's input for which thread brought each packet, and in what order.

#include "calling/mediaroom/elements/GstSupport.h"
#include "calling/mediaroom/peer/ReceiveShortcut.h"
#include "support/TestRegistry.h"

#include <gst/gst.h>

#include <QMutex>
#include <QTest>

#include <array>
#include <cstring>

using namespace ostrane;

namespace {

/// webrtcbin's settings of the queue's "leaky": old packets leave first while the transport is
/// held back, none while it passes.
constexpr int heldBack = 2;
constexpr int passes = 0;

/// Which thread brought each packet (by the number it carries) to a pad.
class PacketThreads
{
public:
    void watch(GstPad *pad)
    {
        gst_pad_add_probe(
            pad, GST_PAD_PROBE_TYPE_BUFFER,
            [](GstPad *, GstPadProbeInfo *info, gpointer data) {
                GstBuffer *packet = GST_PAD_PROBE_INFO_BUFFER(info);
                std::array<guint8, 2> number{};
                if (gst_buffer_extract(packet, 2, number.data(), number.size()) == number.size())
                    static_cast<PacketThreads *>(data)->add(number[0] << 8 | number[1]);
                return GST_PAD_PROBE_OK;
            },
            this, nullptr);
    }

    int count() const
    {
        const QMutexLocker locker(&m_lock);
        return int(m_packets.size());
    }
    QList<int> packets() const
    {
        const QMutexLocker locker(&m_lock);
        return m_packets;
    }
    GThread *threadOf(int packet) const
    {
        const QMutexLocker locker(&m_lock);
        return m_threads.value(packet);
    }
    void clear()
    {
        const QMutexLocker locker(&m_lock);
        m_packets.clear();
        m_threads.clear();
    }

private:
    void add(int packet)
    {
        const QMutexLocker locker(&m_lock);
        m_packets.append(packet);
        m_threads.insert(packet, g_thread_self());
    }

    mutable QMutex m_lock;
    QList<int> m_packets;
    QHash<int, GThread *> m_threads;
};

/// An RTP packet (version 2, payload type 111) with `number` for its sequence number.
GstBuffer *packet(int number)
{
    const std::array<guint8, 16> bytes{0x80, 111, guint8(number >> 8), guint8(number), 0, 0, 0, 0, 0, 0, 0, 1};
    return gst_buffer_new_memdup(bytes.data(), bytes.size());
}

} // namespace

class TestReceiveShortcut : public QObject
{
    Q_OBJECT

    GstElement *m_pipeline = nullptr;
    GstElement *m_source = nullptr;
    GstElement *m_queue = nullptr;
    PacketThreads m_sent; // as the source pushes them
    PacketThreads m_decoded; // at the decoder's input
    int m_next = 0;

    /// The source, the queue as webrtcbin makes it (held back) and `decoder` after it (gst-launch
    /// syntax, the element named "decoder").
    void build(const char *decoder)
    {
        const QByteArray description = QByteArray("appsrc name=source is-live=true caps=application/x-rtp"
                                                  " ! queue name=queue leaky=2 max-size-buffers=0 max-size-time=0 ! ")
            + decoder;
        GError *error = nullptr;
        m_pipeline = gst_parse_launch(description.constData(), &error);
        QVERIFY2(m_pipeline, error ? error->message : "no pipeline");
        m_source = gst_bin_get_by_name(GST_BIN(m_pipeline), "source");
        m_queue = gst_bin_get_by_name(GST_BIN(m_pipeline), "queue");
        GstPad *sent = gst_element_get_static_pad(m_source, "src");
        m_sent.watch(sent);
        gst_object_unref(sent);
        GstElement *decoding = gst_bin_get_by_name(GST_BIN(m_pipeline), "decoder");
        GstPad *input = gst_element_get_static_pad(decoding, "sink");
        m_decoded.watch(input);
        gst_object_unref(input);
        gst_object_unref(decoding);
        gst::shortenReceivePath(m_pipeline);
        QCOMPARE(gst_element_set_state(m_pipeline, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE, true);
    }

    /// Hands the source the next packet; what the source said.
    GstFlowReturn sendNext()
    {
        GstBuffer *next = packet(m_next++);
        GstFlowReturn flow = GST_FLOW_ERROR;
        g_signal_emit_by_name(m_source, "push-buffer", next, &flow); // takes a reference of its own
        gst_buffer_unref(next);
        return flow;
    }

    /// The numbers of the packets sent so far, in the order sent.
    QList<int> sentInOrder() const
    {
        QList<int> numbers;
        for (int number = 0; number < m_next; ++number)
            numbers.append(number);
        return numbers;
    }

    /// Sends `count` packets one at a time, each once the last reached the decoder; how many of
    /// them reached it on the source's own thread.
    int sendOneByOne(int count)
    {
        int direct = 0;
        for (int i = 0; i < count; ++i) {
            const int number = m_next;
            if (sendNext() != GST_FLOW_OK
                || !QTest::qWaitFor([&] { return m_decoded.threadOf(number) != nullptr; }, 5000))
                return -1;
            if (m_decoded.threadOf(number) == m_sent.threadOf(number))
                ++direct;
        }
        return direct;
    }

private Q_SLOTS:
    void initTestCase() { gst::ensureInitialised(); }

    void cleanup()
    {
        if (m_pipeline) {
            gst_element_set_state(m_pipeline, GST_STATE_NULL);
            gst_object_unref(m_source);
            gst_object_unref(m_queue);
            gst_object_unref(m_pipeline);
        }
        m_pipeline = m_source = m_queue = nullptr;
        m_sent.clear();
        m_decoded.clear();
        m_next = 0;
    }

    void takesPacketsPastTheQueueWhileTheTransportPasses()
    {
        build("dtlssrtpdec name=decoder connection-id=shortcut");
        QCOMPARE(sendOneByOne(10), 0); // held back: through the queue, which leaks when full

        // The first packet after the change goes through the queue, and with it the stream's
        // events; the rest straight on.
        g_object_set(m_queue, "leaky", passes, nullptr);
        QCOMPARE(sendOneByOne(10), 9);

        g_object_set(m_queue, "leaky", heldBack, nullptr);
        QCOMPARE(sendOneByOne(10), 0);
        g_object_set(m_queue, "leaky", passes, nullptr);
        QCOMPARE(sendOneByOne(10), 9);
        QCOMPARE(m_decoded.packets(), sentInOrder());
    }

    void packetsSentInABurstAllArriveInOrder()
    {
        build("dtlssrtpdec name=decoder connection-id=burst");
        g_object_set(m_queue, "leaky", passes, nullptr);
        QCOMPARE(sendOneByOne(1), 0);
        for (int i = 0; i < 200; ++i)
            QCOMPARE(sendNext(), GST_FLOW_OK);
        QTRY_COMPARE(m_decoded.count(), 201);
        QCOMPARE(m_decoded.packets(), sentInOrder());
    }

    void leavesAQueueBeforeAnythingElseAlone()
    {
        build("identity name=decoder ! fakesink");
        g_object_set(m_queue, "leaky", passes, nullptr);
        QCOMPARE(sendOneByOne(10), 0);
    }
};

OSTRANE_TEST_MAIN(TestReceiveShortcut)
#include "tst_ReceiveShortcut.moc"
