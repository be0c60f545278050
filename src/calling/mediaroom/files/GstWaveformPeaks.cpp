#include "calling/mediaroom/files/GstWaveformPeaks.h"

#include "calling/mediaroom/elements/GstSupport.h"
#include "calling/mediaroom/files/AudioFailureReason.h"

#include <QFile>

#include <gst/gst.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace ostrane {

namespace {

/// Runs kept per channel while decoding: once there are this many, neighbours are folded in
/// pairs and every later run covers twice the frames. Well above any bar count, and an hour
/// stays within this many values.
constexpr qsizetype kRunsKept = 8192;

/// How long one wait for decoded audio lasts before a cancel is looked at again.
constexpr GstClockTime kPullWait = 50 * GST_MSECOND;

/// Decoded audio as the reduction reads it: interleaved floats of this machine's byte order,
/// 8000 frames a second (plenty for bars a few pixels wide; an hour is 29 million frames).
constexpr const char *kPeaksCaps = G_BYTE_ORDER == G_LITTLE_ENDIAN
    ? "audio/x-raw,format=F32LE,layout=interleaved,rate=8000"
    : "audio/x-raw,format=F32BE,layout=interleaved,rate=8000";

/// The running reduction: per channel, the loudest level of every run of frames.
struct PeakRuns {
    QList<QList<float>> runs;
    qsizetype framesPerRun = 1;
    qsizetype framesInRun = 0;

    void add(const float *samples, qsizetype frames, int channels)
    {
        if (channels <= 0)
            return;
        if (runs.isEmpty())
            runs.resize(channels);
        const int kept = std::min<int>(channels, int(runs.size()));
        for (qsizetype f = 0; f < frames; ++f) {
            if (framesInRun == 0) {
                if (runs.first().size() == kRunsKept)
                    fold();
                for (QList<float> &channel : runs)
                    channel.append(0);
            }
            for (int c = 0; c < kept; ++c)
                runs[c].last() = std::max(runs[c].last(), std::min(1.0f, std::fabs(samples[f * channels + c])));
            framesInRun = (framesInRun + 1) % framesPerRun;
        }
    }

    /// Halves the runs, each new one the louder of two neighbours.
    void fold()
    {
        for (QList<float> &channel : runs) {
            for (qsizetype i = 0; i < channel.size() / 2; ++i)
                channel[i] = std::max(channel[2 * i], channel[2 * i + 1]);
            channel.resize(channel.size() / 2);
        }
        framesPerRun *= 2;
    }

    /// `bins` values per channel, the loudest of all 1.
    ChannelPeaks binned(int bins) const
    {
        const qsizetype total = runs.first().size();
        const qsizetype n = std::max(bins, 0);
        ChannelPeaks peaks(runs.size(), QList<float>(n, 0.0f));
        float loudest = 0;
        for (qsizetype c = 0; c < runs.size(); ++c)
            for (qsizetype i = 0; i < total && n > 0; ++i) {
                const qsizetype bin = std::min(i * n / total, n - 1);
                peaks[c][bin] = std::max(peaks[c][bin], runs[c][i]);
                loudest = std::max(loudest, peaks[c][bin]);
            }
        if (loudest > 0)
            for (QList<float> &channel : peaks)
                for (float &value : channel)
                    value /= loudest;
        return peaks;
    }
};

/// Links the decoder's first audio stream to the converter; other streams stay unlinked.
void linkDecodedAudio(GstElement *, GstPad *pad, gpointer converter)
{
    GstCaps *caps = gst_pad_get_current_caps(pad);
    if (!caps)
        caps = gst_pad_query_caps(pad, nullptr);
    const bool audio = caps && gst_caps_get_size(caps) > 0
        && g_str_has_prefix(gst_structure_get_name(gst_caps_get_structure(caps, 0)), "audio/");
    if (caps)
        gst_caps_unref(caps);
    GstPad *input = gst_element_get_static_pad(GST_ELEMENT(converter), "sink");
    if (audio && !gst_pad_is_linked(input))
        gst_pad_link(pad, input);
    gst_object_unref(input);
}

/// file → decoder → float at the peaks' rate → a sink the reading pulls from; stopped and freed
/// with the object.
class PeaksPipeline
{
public:
    explicit PeaksPipeline(const QString &path)
    {
        GstElement *source = gst_element_factory_make("filesrc", nullptr);
        GstElement *decoder = gst_element_factory_make("decodebin", nullptr);
        GstElement *converter = gst_element_factory_make("audioconvert", nullptr);
        GstElement *resampler = gst_element_factory_make("audioresample", nullptr);
        GstElement *filter = gst_element_factory_make("capsfilter", nullptr);
        m_sink = gst_element_factory_make("appsink", nullptr);
        m_pipeline = gst_pipeline_new(nullptr);
        const std::array<GstElement *, 6> all{source, decoder, converter, resampler, filter, m_sink};
        if (!m_pipeline || std::any_of(all.cbegin(), all.cend(), [](GstElement *e) { return !e; })) {
            for (GstElement *element : all)
                if (element)
                    gst_object_unref(gst_object_ref_sink(element));
            if (m_pipeline)
                gst_object_unref(gst_object_ref_sink(m_pipeline));
            m_pipeline = nullptr;
            m_sink = nullptr;
            return;
        }
        gst_object_ref_sink(m_pipeline);
        // The path is only ever a file's name: set as a property, never parsed.
        g_object_set(source, "location", QFile::encodeName(path).constData(), nullptr);
        GstCaps *caps = gst_caps_from_string(kPeaksCaps);
        g_object_set(filter, "caps", caps, nullptr);
        gst_caps_unref(caps);
        // As fast as it decodes, a few buffers ahead of the reduction at most.
        g_object_set(m_sink, "sync", FALSE, "max-buffers", 4u, nullptr);
        gst_bin_add_many(GST_BIN(m_pipeline), source, decoder, converter, resampler, filter, m_sink, nullptr);
        m_usable =
            gst_element_link(source, decoder) && gst_element_link_many(converter, resampler, filter, m_sink, nullptr);
        g_signal_connect(decoder, "pad-added", G_CALLBACK(linkDecodedAudio), converter);
    }

    ~PeaksPipeline()
    {
        if (!m_pipeline)
            return;
        gst_element_set_state(m_pipeline, GST_STATE_NULL);
        gst_object_unref(m_pipeline);
    }

    PeaksPipeline(const PeaksPipeline &) = delete;
    PeaksPipeline &operator=(const PeaksPipeline &) = delete;

    /// Decodes into `runs` until the end, a failure (its reason) or a cancel.
    QString read(PeakRuns &runs, const std::function<bool()> &cancelled)
    {
        if (!m_usable)
            return QStringLiteral("This computer has no audio decoder.");
        if (gst_element_set_state(m_pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
            return failure();
        GstBus *bus = gst_pipeline_get_bus(GST_PIPELINE(m_pipeline));
        QString problem;
        while (!(cancelled && cancelled())) {
            GstSample *sample = nullptr;
            g_signal_emit_by_name(m_sink, "try-pull-sample", kPullWait, &sample);
            if (sample) {
                take(sample, runs);
                gst_sample_unref(sample);
                continue;
            }
            if (GstMessage *message = gst_bus_pop_filtered(bus, GstMessageType(GST_MESSAGE_ERROR | GST_MESSAGE_EOS))) {
                if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR)
                    problem = audioFailureReason(message, "decoding");
                gst_message_unref(message);
                break;
            }
            gboolean ended = FALSE;
            g_object_get(m_sink, "eos", &ended, nullptr);
            if (ended)
                break;
        }
        gst_object_unref(bus);
        return problem;
    }

private:
    static void take(GstSample *sample, PeakRuns &runs)
    {
        int channels = 0;
        const GstCaps *caps = gst_sample_get_caps(sample);
        if (!caps || gst_caps_get_size(caps) == 0
            || !gst_structure_get_int(gst_caps_get_structure(caps, 0), "channels", &channels) || channels <= 0)
            return;
        GstBuffer *buffer = gst_sample_get_buffer(sample);
        GstMapInfo map;
        if (!buffer || !gst_buffer_map(buffer, &map, GST_MAP_READ))
            return;
        runs.add(reinterpret_cast<const float *>(map.data), qsizetype(map.size / (sizeof(float) * size_t(channels))),
                 channels);
        gst_buffer_unmap(buffer, &map);
    }

    /// The first error the pipeline reported, as the user reads it.
    QString failure()
    {
        GstBus *bus = gst_pipeline_get_bus(GST_PIPELINE(m_pipeline));
        GstMessage *message = gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR);
        gst_object_unref(bus);
        if (!message)
            return QStringLiteral("The audio file could not be read.");
        QString text = audioFailureReason(message, "decoding");
        gst_message_unref(message);
        return text;
    }

    GstElement *m_pipeline = nullptr;
    GstElement *m_sink = nullptr;
    bool m_usable = false;
};

} // namespace

WaveformReading waveformPeaks(const QString &path, int bins, const std::function<bool()> &cancelled)
{
    gst::ensureInitialised();
    PeakRuns runs;
    QString problem;
    {
        PeaksPipeline pipeline(path);
        problem = pipeline.read(runs, cancelled);
    }
    if (cancelled && cancelled())
        return {};
    if (!problem.isEmpty())
        return {std::nullopt, problem};
    if (runs.runs.isEmpty() || runs.runs.first().isEmpty())
        return {std::nullopt, QStringLiteral("The file holds no audio.")};
    return {runs.binned(bins), {}};
}

} // namespace ostrane
