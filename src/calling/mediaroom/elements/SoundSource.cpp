/*
 * Implements a live GStreamer push source that pulls 16-bit sound from the sound server and cuts
 * it into buffers of one fixed size. The base class settles the format first; the stream is then
 * opened lazily by the first buffer wanted, and again after a format change has closed it.
 * Reading, timing and leftover bytes belong to the streaming thread, while the two latency figures
 * are atomic because queries may come from other threads. An interrupt makes a blocked read
 * return, and that is reported as flushing, not as an error.
 */
#include "calling/mediaroom/elements/SoundSource.h"

#include "calling/mediaroom/elements/CaptureTimeline.h"
#include "calling/mediaroom/elements/SoundElementSettings.h"
#include "calling/mediaroom/elements/SoundServerStream.h"

#include <gst/base/gstpushsrc.h>
#include <pulse/stream.h>

#include <algorithm>
#include <atomic>
#include <cstring>

namespace ostrane::gst {

namespace {

constexpr gint64 defaultBlockUs = 20'000;
/// A block further than this from the server's word starts the times again (an overrun).
constexpr std::int64_t timelineTolerance = 20'000'000;

/// The element's state besides GStreamer's.
struct Capture {
    SoundElementSettings settings;

    // Streaming thread.
    SoundServerStream stream;
    // Turns the arrival times of blocks into buffer timestamps; it is reset whenever a stream
    // starts or opens, so a new stream's times are not measured against the old one's.
    CaptureTimeline timeline{timelineTolerance};
    int rate = 0;
    int channels = 0;
    std::uint32_t blockBytes = 0;
    QByteArray pending; // sound the server handed on past the last block
    std::optional<std::int64_t> pendingStart; // when its first sample reached us
    guint64 samples = 0;

    // Any thread: what the latency query answers.
    std::atomic<GstClockTime> latencyMin = defaultBlockUs * GST_USECOND;
    std::atomic<GstClockTime> latencyMax = SoundElementSettings::defaultBufferUs * GST_USECOND;
};

// The parent has to stay the first member, since GObject casts one pointer between the instance
// and its base types.
struct OstraneSoundSrc {
    GstPushSrc parent;
    // Held by pointer because GObject allocates the instance as zeroed memory and runs no C++
    // constructors; made in the init function and deleted in finalize.
    Capture *capture;
};

struct OstraneSoundSrcClass {
    GstPushSrcClass parent;
};

// Generates the get_type function and the parent class pointer used below, and binds the
// class_init and init functions by their name prefix.
G_DEFINE_TYPE(OstraneSoundSrc, ostrane_sound_src, GST_TYPE_PUSH_SRC)

GstStaticPadTemplate captureTemplate =
    GST_STATIC_PAD_TEMPLATE("src", GST_PAD_SRC, GST_PAD_ALWAYS, GST_STATIC_CAPS(SoundElementSettings::caps));

Capture &captureOf(gpointer element)
{
    return *static_cast<OstraneSoundSrc *>(element)->capture;
}

void finalizeCapture(GObject *object)
{
    // Our state goes first: the parent's finalize ends with the instance itself being freed.
    delete static_cast<OstraneSoundSrc *>(static_cast<gpointer>(object))->capture;
    G_OBJECT_CLASS(ostrane_sound_src_parent_class)->finalize(object);
}

gboolean captureStart(GstBaseSrc *source)
{
    Capture &capture = captureOf(source);
    capture.stream.resume();
    capture.timeline.reset();
    capture.pending.clear();
    capture.samples = 0;
    return TRUE;
}

gboolean captureStop(GstBaseSrc *source)
{
    Capture &capture = captureOf(source);
    capture.stream.close();
    capture.pending.clear();
    return TRUE;
}

gboolean captureUnlock(GstBaseSrc *source)
{
    // Called from another thread while the streaming thread may be waiting in the stream, so it
    // touches nothing else of the capture state.
    captureOf(source).stream.interrupt();
    return TRUE;
}

gboolean captureUnlockStop(GstBaseSrc *source)
{
    captureOf(source).stream.resume();
    return TRUE;
}

GstCaps *captureFixate(GstBaseSrc *source, GstCaps *caps)
{
    // Left free by the pipeline: the sound server's usual rate, one voice.
    caps = gst_caps_truncate(gst_caps_make_writable(caps));
    GstStructure *structure = gst_caps_get_structure(caps, 0);
    // Only fields still open are settled: a rate already fixed stays, and a range gets the value
    // nearest 48000, so 8000 to 44100 becomes 44100.
    gst_structure_fixate_field_nearest_int(structure, "rate", 48000);
    gst_structure_fixate_field_nearest_int(structure, "channels", 1);
    return GST_BASE_SRC_CLASS(ostrane_sound_src_parent_class)->fixate(source, caps);
}

gboolean captureSetCaps(GstBaseSrc *source, GstCaps *caps)
{
    Capture &capture = captureOf(source);
    const GstStructure *structure = gst_caps_get_structure(caps, 0);
    int rate = 0;
    int channels = 0;
    if (!gst_structure_get_int(structure, "rate", &rate) || !gst_structure_get_int(structure, "channels", &channels))
        return FALSE;
    // The block size depends on the settings as well as the format, so it is compared too: a new
    // size alone also reopens the stream.
    const std::uint32_t blockBytes = capture.settings.blockBytes(G_OBJECT(source), rate, channels);
    if (rate != capture.rate || channels != capture.channels || blockBytes != capture.blockBytes) {
        // Another format is another stream.
        capture.stream.close();
        // Leftover bytes are in the old format and would be misread in the new one. The next
        // buffer wanted opens the stream again.
        capture.pending.clear();
        capture.rate = rate;
        capture.channels = channels;
        capture.blockBytes = blockBytes;
    }
    return TRUE;
}

gboolean captureQuery(GstBaseSrc *source, GstQuery *query)
{
    if (GST_QUERY_TYPE(query) == GST_QUERY_LATENCY) {
        const Capture &capture = captureOf(source);
        // TRUE marks the source as live. Before the first open these are the defaults, afterwards
        // the figures taken from the opened stream.
        gst_query_set_latency(query, TRUE, capture.latencyMin.load(), capture.latencyMax.load());
        return TRUE;
    }
    return GST_BASE_SRC_CLASS(ostrane_sound_src_parent_class)->query(source, query);
}

/// Opens the stream in the negotiated format; posts the error when that fails.
bool openCapture(GstElement *element, Capture &capture)
{
    const SoundServerStream::Settings settings = capture.settings.stream(
        G_OBJECT(element), SoundServerStream::Direction::capture, "Call microphone", capture.rate, capture.channels);
    // An interrupted open is a state change at work, not a fault, so no error is posted for it.
    if (!capture.stream.open(settings, SoundServerStream::openWait)) {
        if (!capture.stream.interrupted())
            GST_ELEMENT_ERROR(element, RESOURCE, OPEN_READ, ("%s", capture.stream.error().constData()), (nullptr));
        return false;
    }
    capture.timeline.reset();
    capture.pending.clear();
    // A block is pushed once its last sample is in: it is late by a block, or by what the server
    // hands on at once when that is more.
    const GstClockTime least = capture.stream.durationOf(std::max(capture.stream.block(), capture.blockBytes));
    // The maximum may not fall below the minimum: with a 20 ms block and a 10 ms server buffer,
    // both are 20 ms.
    const GstClockTime most = std::max<GstClockTime>(least, capture.stream.durationOf(settings.buffer));
    // The message makes the pipeline work out its latency again, so it is posted only when the
    // minimum has really changed.
    const bool changed = capture.latencyMin.exchange(least) != least;
    capture.latencyMax = most;
    if (changed)
        gst_element_post_message(element, gst_message_new_latency(GST_OBJECT(element)));
    return true;
}

/// When the sound at the read position reached us, in running time, as it comes in with
/// `readable` bytes: the newest of them came just now; none without a clock.
std::optional<std::int64_t> arrivalTime(GstElement *element, const Capture &capture, std::size_t readable)
{
    GstClock *clock = gst_element_get_clock(element);
    if (!clock)
        return std::nullopt;
    // Running time is the clock's time less the element's base time. With 3840 bytes readable at
    // 48000 Hz mono, which is 40 ms, a running time of 1000 ms puts the oldest sample's arrival at
    // 960 ms.
    const auto now = std::int64_t(gst_clock_get_time(clock)) - std::int64_t(gst_element_get_base_time(element));
    gst_object_unref(clock);
    return now - capture.stream.durationOf(readable);
}

/// Fills `data` with a block's sound; false when the stream failed or was interrupted. `start`:
/// when its first sample reached us.
bool readCaptureBlock(GstElement *element, Capture &capture, guint8 *data, std::optional<std::int64_t> &start)
{
    std::size_t filled = 0;
    // Leftovers are older than anything still on the server, so they go first and give the block
    // its start time. Either they fill the whole block, or they are used up before the loop
    // appends new ones; the order of the sound holds in both cases.
    if (!capture.pending.isEmpty()) {
        start = capture.pendingStart;
        filled = std::min<std::size_t>(capture.blockBytes, capture.pending.size());
        std::memcpy(data, capture.pending.constData(), filled);
        capture.pending.remove(0, qsizetype(filled));
        if (capture.pendingStart)
            *capture.pendingStart += capture.stream.durationOf(filled);
    }
    pa_stream *stream = capture.stream.stream();
    while (filled < capture.blockBytes) {
        const std::size_t readable = pa_stream_readable_size(stream);
        // Nothing to read yet, or PulseAudio's error value: either way the stream is iterated, and
        // its false return ends the read on a failure or an interrupt.
        if (readable == 0 || readable == std::size_t(-1)) {
            if (!capture.stream.iterate())
                return false;
            continue;
        }
        // Counted from all that is readable, before the peek: the fragment peeked is the oldest
        // part of it, so this is the time of its first byte.
        const std::optional<std::int64_t> fragmentStart = arrivalTime(element, capture, readable);
        const void *fragment = nullptr;
        std::size_t length = 0;
        if (pa_stream_peek(stream, &fragment, &length) < 0) {
            if (!capture.stream.iterate())
                return false;
            continue;
        }
        if (filled == 0)
            start = fragmentStart;
        // A fragment may be longer than the block needs. With 1920-byte blocks and a 2500-byte
        // fragment, 1920 bytes are used and 580 kept; the next block begins with those and takes
        // 1340 more from the server.
        const std::size_t used = std::min(length, capture.blockBytes - filled);
        const auto *bytes = static_cast<const char *>(fragment);
        if (bytes) {
            std::memcpy(data + filled, bytes, used);
            capture.pending.append(bytes + used, qsizetype(length - used));
        } else {
            // A hole in the server's buffer: silence.
            std::memset(data + filled, 0, used);
            capture.pending.append(qsizetype(length - used), '\0');
        }
        // The kept bytes start where the used ones end: 1920 bytes of 48000 Hz mono put them 20 ms
        // after the fragment's start.
        if (fragmentStart)
            capture.pendingStart = *fragmentStart + capture.stream.durationOf(used);
        else
            capture.pendingStart.reset();
        // The drop comes after both copies, as the fragment's memory is the server library's until
        // then. A hole has a length and must be dropped too; an empty peek has nothing to drop.
        if (length > 0)
            pa_stream_drop(stream);
        filled += used;
    }
    return true;
}

GstFlowReturn captureCreate(GstPushSrc *source, GstBuffer **out)
{
    auto *element = GST_ELEMENT(source);
    Capture &capture = captureOf(source);
    // No format has been set yet, so there is no block size to allocate or read.
    if (capture.blockBytes == 0)
        return GST_FLOW_NOT_NEGOTIATED;
    if (!capture.stream.isOpen() && !openCapture(element, capture))
        return capture.stream.interrupted() ? GST_FLOW_FLUSHING : GST_FLOW_ERROR;

    GstBuffer *buffer = gst_buffer_new_allocate(nullptr, capture.blockBytes, nullptr);
    GstMapInfo map;
    gst_buffer_map(buffer, &map, GST_MAP_WRITE);
    std::optional<std::int64_t> start;
    const bool read = readCaptureBlock(element, capture, map.data, start);
    gst_buffer_unmap(buffer, &map);
    // A partly filled block is thrown away, never pushed.
    if (!read) {
        gst_buffer_unref(buffer);
        if (capture.stream.interrupted())
            return GST_FLOW_FLUSHING;
        GST_ELEMENT_ERROR(element, RESOURCE, READ, ("%s", capture.stream.error().constData()), (nullptr));
        return GST_FLOW_ERROR;
    }

    // Two bytes a sample: 1920 bytes in one channel are 960 frames, in two channels 480.
    const auto frames = guint64(capture.blockBytes / (2 * capture.channels));
    const std::int64_t duration = capture.stream.durationOf(capture.blockBytes);
    // Without a clock there is no arrival time, and the buffer goes out with a duration and
    // offsets but no timestamp.
    if (start) {
        const CaptureTimeline::Block block = capture.timeline.next(*start, capture.stream.deviceLatency(), duration);
        GST_BUFFER_PTS(buffer) = GstClockTime(block.start);
        if (block.discontinuous)
            GST_BUFFER_FLAG_SET(buffer, GST_BUFFER_FLAG_DISCONT);
    }
    GST_BUFFER_DURATION(buffer) = GstClockTime(duration);
    // Offsets count frames since the element started, the end of one buffer being the start of the
    // next.
    GST_BUFFER_OFFSET(buffer) = capture.samples;
    capture.samples += frames;
    GST_BUFFER_OFFSET_END(buffer) = capture.samples;
    *out = buffer;
    return GST_FLOW_OK;
}

void ostrane_sound_src_class_init(OstraneSoundSrcClass *klass)
{
    auto *objectClass = G_OBJECT_CLASS(klass);
    objectClass->finalize = finalizeCapture;
    // The shared property code reaches this element's settings through the accessor.
    SoundElementSettings::install(
        objectClass, "The source to record, by name; none for the default",
        [](GObject *element) -> SoundElementSettings & { return captureOf(element).settings; });

    auto *elementClass = GST_ELEMENT_CLASS(klass);
    gst_element_class_set_static_metadata(elementClass, "Sound server microphone", "Source/Audio",
                                          "Records from the sound server on the streaming thread alone", "Ostrane");
    gst_element_class_add_static_pad_template(elementClass, &captureTemplate);

    auto *baseClass = GST_BASE_SRC_CLASS(klass);
    baseClass->start = captureStart;
    baseClass->stop = captureStop;
    baseClass->unlock = captureUnlock;
    baseClass->unlock_stop = captureUnlockStop;
    baseClass->fixate = captureFixate;
    baseClass->set_caps = captureSetCaps;
    baseClass->query = captureQuery;
    GST_PUSH_SRC_CLASS(klass)->create = captureCreate;
}

void ostrane_sound_src_init(OstraneSoundSrc *self)
{
    self->capture = new Capture;
    // As a live source it delivers no buffers while paused, only while playing.
    gst_base_src_set_live(GST_BASE_SRC(self), TRUE);
    // Segments are in time, to match the running-time stamps put on the buffers.
    gst_base_src_set_format(GST_BASE_SRC(self), GST_FORMAT_TIME);
}

} // namespace

GType soundSourceType()
{
    return ostrane_sound_src_get_type();
}

} // namespace ostrane::gst
