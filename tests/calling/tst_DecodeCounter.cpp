// The call's Opus decoder and its figures: what it put out, and what it made up for lost or
// unreadable packets, counted on a real receive chain whose packets are dropped or spoilt on the way.

#include "calling/mediaroom/elements/GstSupport.h"
#include "calling/mediaroom/peer/DecodeCounter.h"
#include "support/TestRegistry.h"
#include "support/audio/TestPipeline.h"

#include <gst/gst.h>

#include <QTest>

#include <memory>

using namespace ostrane;

namespace {

/// One second of live audio, encoded, packetised, thinned out with the given drop probability
/// and received through a jitter buffer that announces what it misses, decoded at the given rate.
QByteArray receiveChain(double dropProbability, int rate)
{
    return "audiotestsrc is-live=true num-buffers=100 samplesperbuffer=480 ! audio/x-raw,rate=48000,channels=1"
           " ! ostraneopusenc ! rtpopuspay ! identity drop-probability="
        + QByteArray::number(dropProbability)
        + " ! rtpjitterbuffer latency=40 do-lost=true ! rtpopusdepay name=depayloader ! ostraneopusdec name=decoder"
          " ! audio/x-raw,rate="
        + QByteArray::number(rate) + " ! fakesink name=ear sync=true";
}

/// Spoils every nth packet on its way to the decoder, in turns two ways no Opus packet can be:
/// more frames than a packet may hold, and a packet cut before its frame count.
void spoilPackets(GstElement *pipeline, int every)
{
    struct Spoiling {
        int every;
        int seen = 0;
    };
    GstElement *depayloader = gst_bin_get_by_name(GST_BIN(pipeline), "depayloader");
    GstPad *source = gst_element_get_static_pad(depayloader, "src");
    gst_pad_add_probe(
        source, GST_PAD_PROBE_TYPE_BUFFER,
        [](GstPad *, GstPadProbeInfo *info, gpointer data) {
            Spoiling &spoiling = *static_cast<Spoiling *>(data);
            if (++spoiling.seen % spoiling.every != 0)
                return GST_PAD_PROBE_OK;
            GstBuffer *packet = gst_buffer_make_writable(GST_PAD_PROBE_INFO_BUFFER(info));
            GST_PAD_PROBE_INFO_DATA(info) = packet;
            const guint8 tooManyFrames[] = {0xfb, 0xff, 0x11, 0x22}; // 63 frames of 20 ms
            const bool cut = (spoiling.seen / spoiling.every) % 2 == 0;
            gst_buffer_fill(packet, 0, tooManyFrames, sizeof tooManyFrames);
            gst_buffer_set_size(packet, cut ? 1 : sizeof tooManyFrames);
            return GST_PAD_PROBE_OK;
        },
        new Spoiling{every}, [](gpointer data) { delete static_cast<Spoiling *>(data); });
    gst_object_unref(source);
    gst_object_unref(depayloader);
}

double figure(const QVariantMap &figures, const char *name)
{
    return figures.value(QLatin1StringView(name)).toDouble();
}

} // namespace

class TestDecodeCounter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { gst::ensureInitialised(); }

    void countsDecodedAndConcealedAudio_data()
    {
        QTest::addColumn<double>("dropProbability");
        QTest::addColumn<int>("rate"); // what the decoder puts out; Opus's own is 48 kHz
        QTest::addColumn<int>("spoilEvery"); // packets; 0 for none
        QTest::newRow("nothing lost") << 0.0 << 48000 << 0;
        QTest::newRow("a fifth lost") << 0.2 << 48000 << 0;
        QTest::newRow("nothing lost, decoded at 16 kHz") << 0.0 << 16000 << 0;
        QTest::newRow("a fifth lost, decoded at 16 kHz") << 0.2 << 16000 << 0;
        // Concealed in place: the same second comes out, none of it counted as lost.
        QTest::newRow("every fifth unreadable") << 0.0 << 16000 << 5;
    }

    void countsDecodedAndConcealedAudio()
    {
        QFETCH(double, dropProbability);
        QFETCH(int, rate);
        QFETCH(int, spoilEvery);
        GError *error = nullptr;
        GstElement *pipeline = gst_parse_launch(receiveChain(dropProbability, rate).constData(), &error);
        QVERIFY2(pipeline, error ? error->message : "no pipeline");
        if (spoilEvery > 0)
            spoilPackets(pipeline, spoilEvery);
        GstElement *decoder = gst_bin_get_by_name(GST_BIN(pipeline), "decoder");
        auto counter = std::make_shared<DecodeCounter>();
        DecodeCounter::watch(decoder, counter);
        gst_object_unref(decoder);
        const auto heardBytes = test::countBytesReaching(pipeline, "ear"); // mono, 16-bit

        gst_element_set_state(pipeline, GST_STATE_PLAYING);
        GstBus *bus = gst_element_get_bus(pipeline);
        GstMessage *end =
            gst_bus_timed_pop_filtered(bus, 10 * GST_SECOND, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
        const bool ended = end && GST_MESSAGE_TYPE(end) == GST_MESSAGE_EOS;
        if (end)
            gst_message_unref(end);
        gst_object_unref(bus);
        gst_element_set_state(pipeline, GST_STATE_NULL);
        gst_object_unref(pipeline);
        QVERIFY(ended);

        const QVariantMap figures = counter->figures();
        const double decoded = figure(figures, "decoded-samples");
        const double concealed = figure(figures, "concealed-samples");
        const double events = figure(figures, "concealment-events");
        // One second, each stretch counted once even where a loss was announced twice; a loss at
        // the very end is never announced, so a packet can be missing.
        // Samples are counted at the rate the decoder puts out.
        const double second = rate;
        const double packet = second / 50;
        QVERIFY2(decoded > second * 46 / 48 && decoded < second * 49.5 / 48, qPrintable(QString::number(decoded)));
        QCOMPARE(figure(figures, "decoded-duration"), decoded / second);
        // The decoder puts each stretch out once, even where a loss was announced twice.
        const qint64 heard = heardBytes->load() / 2;
        QVERIFY2(qAbs(double(heard) - decoded) < packet / 4,
                 qPrintable(u"heard %1 samples, decoded %2"_qs.arg(heard).arg(decoded)));
        if (dropProbability == 0) {
            QCOMPARE(concealed, 0.0);
            QCOMPARE(events, 0.0);
        } else {
            // Each lost 20 ms packet is concealed; a run of losses is one event.
            QVERIFY2(concealed >= packet && concealed < decoded / 2, qPrintable(QString::number(concealed)));
            QVERIFY(events >= 1 && events <= concealed / packet);
        }
    }
};

OSTRANE_TEST_MAIN(TestDecodeCounter)
#include "tst_DecodeCounter.moc"
