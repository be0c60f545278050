#include "calling/mediaroom/elements/SoundSink.h"

#include "calling/mediaroom/elements/SoundElementSettings.h"
#include "calling/mediaroom/elements/SoundServerStream.h"
#include "calling/mediaroom/elements/SpeakerBacklog.h"

#include <gst/base/gstbasesink.h>
#include <pulse/stream.h>

#include <algorithm>

GST_DEBUG_CATEGORY_STATIC(speakerDebug);
#define GST_CAT_DEFAULT speakerDebug // NOLINT(cppcoreguidelines-macro-usage): GStreamer's logging reads it

namespace ostrane::gst {

namespace {

/// How long what is queued must stay over its target before a block is left out (blocks).
constexpr int backlogPatience = 50;
/// A change in the device's delay that is worth telling the pipeline.
constexpr GstClockTime delayStep = 5 * GST_MSECOND;

/// The element's state besides GStreamer's.
struct Playback {
    SoundElementSettings settings;

    // Streaming thread.
    SoundServerStream stream;
    std::optional<SpeakerBacklog> backlog;
    int rate = 0;
    int channels = 0;
    std::uint32_t blockBytes = 0;
};

struct OstraneSoundSink {
    GstBaseSink parent;
    Playback *playback;
};

struct OstraneSoundSinkClass {
    GstBaseSinkClass parent;
};

G_DEFINE_TYPE(OstraneSoundSink, ostrane_sound_sink, GST_TYPE_BASE_SINK)

GstStaticPadTemplate playbackTemplate =
    GST_STATIC_PAD_TEMPLATE("sink", GST_PAD_SINK, GST_PAD_ALWAYS, GST_STATIC_CAPS(SoundElementSettings::caps));

Playback &playbackOf(gpointer element)
{
    return *static_cast<OstraneSoundSink *>(element)->playback;
}

void finalizePlayback(GObject *object)
{
    delete static_cast<OstraneSoundSink *>(static_cast<gpointer>(object))->playback;
    G_OBJECT_CLASS(ostrane_sound_sink_parent_class)->finalize(object);
}

/// How long sound written now takes to be heard: what the server holds, then the device. Until
/// the stream has played a while the server reports the idle device's latency (seconds for some),
/// which the stream's own setting then brings down to what it asked: a device that says it adds
/// more than the server holds is taken at that.
GstClockTime delayHeard(const SoundServerStream &stream)
{
    const std::int64_t held = stream.durationOf(stream.buffer());
    return GstClockTime(held + std::min(stream.deviceLatency(), held));
}

/// Writes early by the delay heard (and answers the latency query with it), telling the
/// pipeline when that changed.
void followDelay(GstBaseSink *sink, const SoundServerStream &stream)
{
    const GstClockTime delay = delayHeard(stream);
    const GstClockTime before = gst_base_sink_get_render_delay(sink);
    if (std::max(delay, before) - std::min(delay, before) < delayStep)
        return;
    GST_DEBUG_OBJECT(sink, "delay heard %.1f ms", double(delay) / 1e6);
    gst_base_sink_set_render_delay(sink, delay);
    gst_element_post_message(GST_ELEMENT(sink), gst_message_new_latency(GST_OBJECT(sink)));
}

gboolean playbackStart(GstBaseSink *sink)
{
    Playback &playback = playbackOf(sink);
    playback.stream.resume();
    GST_OBJECT_LOCK(sink);
    const gint64 bufferUs = playback.settings.bufferUs;
    GST_OBJECT_UNLOCK(sink);
    // What the server will hold, until it says what it holds and what the device adds.
    gst_base_sink_set_render_delay(sink, GstClockTime(bufferUs) * GST_USECOND);
    return TRUE;
}

gboolean playbackStop(GstBaseSink *sink)
{
    playbackOf(sink).stream.close();
    return TRUE;
}

gboolean playbackUnlock(GstBaseSink *sink)
{
    playbackOf(sink).stream.interrupt();
    return TRUE;
}

gboolean playbackUnlockStop(GstBaseSink *sink)
{
    playbackOf(sink).stream.resume();
    return TRUE;
}

gboolean playbackSetCaps(GstBaseSink *sink, GstCaps *caps)
{
    Playback &playback = playbackOf(sink);
    const GstStructure *structure = gst_caps_get_structure(caps, 0);
    int rate = 0;
    int channels = 0;
    if (!gst_structure_get_int(structure, "rate", &rate) || !gst_structure_get_int(structure, "channels", &channels))
        return FALSE;
    const std::uint32_t blockBytes = playback.settings.blockBytes(G_OBJECT(sink), rate, channels);
    if (rate != playback.rate || channels != playback.channels || blockBytes != playback.blockBytes) {
        // Another format is another stream.
        playback.stream.close();
        playback.rate = rate;
        playback.channels = channels;
        playback.blockBytes = blockBytes;
    }
    return TRUE;
}

/// Opens the stream in the negotiated format; posts the error when that fails.
bool openPlayback(GstBaseSink *sink, Playback &playback)
{
    const SoundServerStream::Settings settings = playback.settings.stream(
        G_OBJECT(sink), SoundServerStream::Direction::playback, "Call speaker", playback.rate, playback.channels);
    if (!playback.stream.open(settings, SoundServerStream::openWait)) {
        if (!playback.stream.interrupted())
            GST_ELEMENT_ERROR(sink, RESOURCE, OPEN_WRITE, ("%s", playback.stream.error().constData()), (nullptr));
        return false;
    }
    const SoundServerStream &stream = playback.stream;
    playback.backlog.emplace(stream.durationOf(stream.buffer()), stream.durationOf(playback.blockBytes),
                             backlogPatience);
    pa_stream_set_underflow_callback(
        stream.stream(), [](pa_stream *, void *element) { GST_INFO_OBJECT(element, "the server ran out of sound"); },
        sink);
    followDelay(sink, stream);
    return true;
}

/// How long after its time the buffer comes: the pipeline's clock past when it was due to be
/// written. 0 without a clock or a time.
std::int64_t lateness(GstBaseSink *sink, GstBuffer *buffer)
{
    if (!GST_BUFFER_PTS_IS_VALID(buffer) || !gst_base_sink_get_sync(sink))
        return 0;
    GstClock *clock = gst_element_get_clock(GST_ELEMENT(sink));
    if (!clock)
        return 0;
    const GstClockTime now = gst_clock_get_time(clock) - gst_element_get_base_time(GST_ELEMENT(sink));
    gst_object_unref(clock);
    const guint64 running = gst_segment_to_running_time(&sink->segment, GST_FORMAT_TIME, GST_BUFFER_PTS(buffer));
    if (!GST_CLOCK_TIME_IS_VALID(running))
        return 0;
    const auto due = std::int64_t(running + gst_base_sink_get_latency(sink)) + gst_base_sink_get_ts_offset(sink)
        - std::int64_t(gst_base_sink_get_render_delay(sink));
    return std::max<std::int64_t>(0, std::int64_t(now) - due);
}

/// What is queued ahead of the speaker as a buffer comes: what the server holds of ours, and
/// how late the buffer is.
std::int64_t queued(GstBaseSink *sink, const Playback &playback, GstBuffer *buffer)
{
    const std::size_t writable = pa_stream_writable_size(playback.stream.stream());
    const std::size_t room = writable == std::size_t(-1) ? 0 : writable;
    const std::uint64_t held = playback.stream.buffer() - std::min<std::uint64_t>(room, playback.stream.buffer());
    return playback.stream.durationOf(held) + lateness(sink, buffer);
}

enum class Wait { more, stop, failed };

/// Runs the loop once, waiting on the server or only taking in what it sent: `stop` when a
/// state change stopped it (after waiting out a pause), `failed` with the error posted.
Wait runLoop(GstBaseSink *sink, Playback &playback, GstFlowReturn &result, bool wait = true)
{
    if (wait ? playback.stream.iterate() : playback.stream.catchUp())
        return Wait::more;
    if (!playback.stream.interrupted()) {
        GST_ELEMENT_ERROR(sink, RESOURCE, WRITE, ("%s", playback.stream.error().constData()), (nullptr));
        result = GST_FLOW_ERROR;
        return Wait::failed;
    }
    // Paused or flushing: carry on where it stopped once playing again.
    result = gst_base_sink_wait_preroll(sink);
    return result == GST_FLOW_OK ? Wait::more : Wait::stop;
}

GstFlowReturn playbackRender(GstBaseSink *sink, GstBuffer *buffer)
{
    Playback &playback = playbackOf(sink);
    if (playback.blockBytes == 0)
        return GST_FLOW_NOT_NEGOTIATED;
    GstMapInfo map;
    if (!gst_buffer_map(buffer, &map, GST_MAP_READ))
        return GST_FLOW_ERROR;
    GstFlowReturn result = GST_FLOW_OK;
    bool judged = false;
    std::size_t written = 0;
    while (written < map.size) {
        if (!playback.stream.isOpen()) {
            if (openPlayback(sink, playback))
                continue;
            if (!playback.stream.interrupted()) {
                result = GST_FLOW_ERROR;
                break;
            }
            result = gst_base_sink_wait_preroll(sink);
            if (result != GST_FLOW_OK)
                break;
            continue;
        }
        if (!judged) {
            // What the server holds as of now, not as of the last wait on it: a thread that
            // was held up finds it emptier, not the block later.
            if (runLoop(sink, playback, result, false) != Wait::more)
                break;
            judged = true;
            const std::int64_t ahead = queued(sink, playback, buffer);
            GST_LOG_OBJECT(sink, "%.1f ms queued ahead", double(ahead) / 1e6);
            if (playback.backlog->drop(ahead)) {
                GST_INFO_OBJECT(sink, "left out a block with %.1f ms queued ahead (steady: %.1f ms)",
                                double(ahead) / 1e6, double(playback.backlog->level()) / 1e6);
                break;
            }
        }
        const std::size_t writable = pa_stream_writable_size(playback.stream.stream());
        if (writable == 0 || writable == std::size_t(-1)) {
            if (runLoop(sink, playback, result) != Wait::more)
                break;
            continue;
        }
        const std::size_t length = std::min(writable, map.size - written);
        if (pa_stream_write(playback.stream.stream(), map.data + written, length, nullptr, 0, PA_SEEK_RELATIVE) < 0) {
            if (runLoop(sink, playback, result) != Wait::more)
                break;
            continue;
        }
        written += length;
    }
    gst_buffer_unmap(buffer, &map);
    if (result == GST_FLOW_OK && playback.stream.isOpen())
        followDelay(sink, playback.stream);
    return result;
}

void ostrane_sound_sink_class_init(OstraneSoundSinkClass *klass)
{
    GST_DEBUG_CATEGORY_INIT(speakerDebug, "ostranesoundsink", 0, "The call's speaker on the sound server");
    auto *objectClass = G_OBJECT_CLASS(klass);
    objectClass->finalize = finalizePlayback;
    SoundElementSettings::install(
        objectClass, "The speaker to play on, by name; none for the default",
        [](GObject *element) -> SoundElementSettings & { return playbackOf(element).settings; });

    auto *elementClass = GST_ELEMENT_CLASS(klass);
    gst_element_class_set_static_metadata(elementClass, "Sound server speaker", "Sink/Audio",
                                          "Plays on the sound server from the streaming thread alone", "Ostrane");
    gst_element_class_add_static_pad_template(elementClass, &playbackTemplate);

    auto *baseClass = GST_BASE_SINK_CLASS(klass);
    baseClass->start = playbackStart;
    baseClass->stop = playbackStop;
    baseClass->unlock = playbackUnlock;
    baseClass->unlock_stop = playbackUnlockStop;
    baseClass->set_caps = playbackSetCaps;
    baseClass->render = playbackRender;
}

void ostrane_sound_sink_init(OstraneSoundSink *self)
{
    self->playback = new Playback;
    gst_base_sink_set_sync(GST_BASE_SINK(self), TRUE);
}

} // namespace

GType soundSinkType()
{
    return ostrane_sound_sink_get_type();
}

} // namespace ostrane::gst
