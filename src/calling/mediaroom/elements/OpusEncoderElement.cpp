/*
 * Cuts incoming 16-bit sound into 20 ms frames and codes each as one Opus packet with its time and
 * level. encoderChain first checks the block's time, then notes its level, then copies samples
 * into the frame; encodeFrame runs whenever the frame is full. Packet times come from a start time
 * plus the samples counted since, and startLine resets that count together with the partial frame.
 * The caps event must come before sound, as it creates the encoder and sizes the frame.
 */
#include "calling/mediaroom/elements/OpusElements.h"

#include "calling/mediaroom/elements/GstSupport.h"

#include <gst/audio/audio.h>
#include <gst/gst.h>
#include <opus.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

GST_DEBUG_CATEGORY_STATIC(opusEncoderDebug);

namespace ostrane::gst {

namespace {

// A whole number of samples at each rate the caps allow: 960 at 48000 Hz, 160 at 8000 Hz.
constexpr GstClockTime frameDuration = 20 * GST_MSECOND;
/// How far the input's times may stray from the samples' count before the line starts again.
constexpr GstClockTime timeTolerance = 40 * GST_MSECOND;
/// The most a single 20 ms Opus frame can take.
constexpr int maxPacketBytes = 1275;
constexpr opus_int32 bitrate = 64000;
constexpr int complexity = 10;
/// The audio-level header's silence (-127 dBov).
constexpr double quietestLevel = 127;

/// The element's state besides GStreamer's; streaming thread only.
struct Encoding {
    OpusEncoder *encoder = nullptr;
    int rate = 0;
    int channels = 0;
    int frameSamples = 0; // per channel
    std::vector<opus_int16> frame;
    // Below `frameSamples` between blocks, since a full frame is coded at once.
    int filled = 0; // samples per channel in `frame`

    // Unknown until a block with a time arrives; packets coded before then carry no time.
    GstClockTime base = GST_CLOCK_TIME_NONE; // the time the line started at
    // Includes the samples still waiting in `frame`, so it is never less than `filled`.
    std::uint64_t counted = 0; // samples per channel since `base`
    // Set at first and by each new line; the next packet carries the mark and clears it.
    bool discont = true;

    // The level of the blocks that started in the frame being filled, as mean power.
    double levelPower = 0;
    int levelBlocks = 0;
    // Used again for a frame in which no block started; silence until a level has been worked out.
    std::uint8_t lastLevel = std::uint8_t(quietestLevel);
    bool voice = false;
    bool levels = false; // the input carries levels

    ~Encoding()
    {
        if (encoder)
            opus_encoder_destroy(encoder);
    }
};

struct OstraneOpusEncoder {
    GstElement parent;
    FilterPads pads;
    Encoding *encoding;
};

struct OstraneOpusEncoderClass {
    GstElementClass parent;
};

G_DEFINE_TYPE(OstraneOpusEncoder, ostrane_opus_encoder, GST_TYPE_ELEMENT)

GstStaticPadTemplate encoderInput =
    GST_STATIC_PAD_TEMPLATE("sink", GST_PAD_SINK, GST_PAD_ALWAYS, GST_STATIC_CAPS(opusRawCaps));
GstStaticPadTemplate encoderOutput = GST_STATIC_PAD_TEMPLATE(
    "src", GST_PAD_SRC, GST_PAD_ALWAYS,
    GST_STATIC_CAPS("audio/x-opus,channel-mapping-family=0,rate={48000,24000,16000,12000,8000},channels=[1,2]"));

OstraneOpusEncoder *encoderOf(gpointer element)
{
    return static_cast<OstraneOpusEncoder *>(element);
}

void finalizeEncoder(GObject *object)
{
    delete encoderOf(object)->encoding;
    G_OBJECT_CLASS(ostrane_opus_encoder_parent_class)->finalize(object);
}

// Dropping the partial frame keeps sound from both sides of a break out of one packet, and with
// the count at zero the next sample is timed exactly at `time`.
void startLine(Encoding &encoding, GstClockTime time)
{
    encoding.base = time;
    encoding.counted = 0;
    encoding.filled = 0;
    encoding.discont = true;
    encoding.levelPower = 0;
    encoding.levelBlocks = 0;
}

/// Takes the input's format: a new encoder when it changed, and the line started again.
bool setInputFormat(OstraneOpusEncoder *self, GstCaps *caps)
{
    Encoding &encoding = *self->encoding;
    const GstStructure *structure = gst_caps_get_structure(caps, 0);
    int rate = 0;
    int channels = 0;
    if (!gst_structure_get_int(structure, "rate", &rate) || !gst_structure_get_int(structure, "channels", &channels))
        return false;
    // Done even when the format turns out unchanged: new caps begin a new line, whose time comes
    // from the next timed block.
    startLine(encoding, GST_CLOCK_TIME_NONE);
    // The encoder and its history are kept, and no caps are pushed again.
    if (encoding.encoder && rate == encoding.rate && channels == encoding.channels)
        return true;
    // The pointer is cleared as the encoder goes, so if the creation below fails, encoderChain
    // refuses sound and the destructor has nothing to destroy a second time.
    if (encoding.encoder)
        opus_encoder_destroy(std::exchange(encoding.encoder, nullptr));
    int error = OPUS_OK;
    encoding.encoder = opus_encoder_create(rate, channels, OPUS_APPLICATION_AUDIO, &error);
    if (!encoding.encoder) {
        GST_ELEMENT_ERROR(self, LIBRARY, INIT, (nullptr), ("Opus encoder: %s", opus_strerror(error)));
        return false;
    }
    opus_encoder_ctl(encoding.encoder, OPUS_SET_BITRATE(bitrate));
    opus_encoder_ctl(encoding.encoder, OPUS_SET_VBR(1));
    opus_encoder_ctl(encoding.encoder, OPUS_SET_VBR_CONSTRAINT(1));
    opus_encoder_ctl(encoding.encoder, OPUS_SET_COMPLEXITY(complexity));
    opus_encoder_ctl(encoding.encoder, OPUS_SET_INBAND_FEC(0));
    opus_encoder_ctl(encoding.encoder, OPUS_SET_DTX(0));
    opus_encoder_ctl(encoding.encoder, OPUS_SET_PACKET_LOSS_PERC(0));
    encoding.rate = rate;
    encoding.channels = channels;
    encoding.frameSamples = int(gst_util_uint64_scale_int(frameDuration, rate, GST_SECOND));
    // Sized for all channels, interleaved: 1920 values for stereo at 48000 Hz.
    encoding.frame.assign(std::size_t(encoding.frameSamples) * std::size_t(channels), 0);

    // One stream in either case: mono has no coupled pair, stereo has one, hence `channels - 1`.
    GstCaps *coded = gst_caps_new_simple("audio/x-opus", "rate", G_TYPE_INT, rate, "channels", G_TYPE_INT, channels,
                                         "channel-mapping-family", G_TYPE_INT, 0, "stream-count", G_TYPE_INT, 1,
                                         "coupled-count", G_TYPE_INT, channels - 1, nullptr);
    const bool set = gst_pad_push_event(self->pads.source, gst_event_new_caps(coded));
    gst_caps_unref(coded);
    return set;
}

/// Follows the input's times: the line goes on while they agree with the samples counted.
void followTime(Encoding &encoding, GstBuffer *buffer)
{
    const GstClockTime time = GST_BUFFER_PTS(buffer);
    // A block without a time simply continues the count, even when it is marked as a
    // discontinuity.
    if (!GST_CLOCK_TIME_IS_VALID(time))
        return;
    if (GST_CLOCK_TIME_IS_VALID(encoding.base) && !GST_BUFFER_FLAG_IS_SET(buffer, GST_BUFFER_FLAG_DISCONT)) {
        // Where the block's first sample should fall. From a base of 1000 ms with 480 samples
        // counted at 48000 Hz it is 1010 ms: a block timed 1045 ms continues the line, one timed
        // 1051 ms starts it again.
        const GstClockTime expected =
            encoding.base + gst_util_uint64_scale_int(encoding.counted, GST_SECOND, encoding.rate);
        // The times are unsigned, so the smaller is taken from the larger; a plain difference
        // would wrap for an early block.
        if (std::max(time, expected) - std::min(time, expected) <= timeTolerance)
            return;
        GST_CAT_INFO(opusEncoderDebug, "input %.1f ms off the samples' count: the line starts again",
                     (double(time) - double(expected)) / 1e6);
    }
    startLine(encoding, time);
}

/// Notes the level a level element put on an input block.
void takeLevel(Encoding &encoding, GstBuffer *buffer)
{
    const GstAudioLevelMeta *meta = gst_buffer_get_audio_level_meta(buffer);
    if (!meta)
        return;
    // The level is decibels below full scale, turned into power so that loud blocks count
    // properly. Levels 20 and 40 are 0.01 and 0.0001, whose mean of 0.00505 gives about 23, where
    // averaging the decibels would give 30.
    encoding.levelPower += std::pow(10.0, -double(meta->level) / 10.0);
    ++encoding.levelBlocks;
    // Stays set from the first level seen, so later frames carry a level even if some blocks come
    // without one.
    encoding.levels = true;
    // One block with voice is enough to mark the whole frame.
    encoding.voice = encoding.voice || meta->voice_activity;
}

/// Puts the frame's level on its packet, for the payloader's audio-level header (a frame in
/// which no block started has the level of the block it lies in).
void putLevel(Encoding &encoding, GstBuffer *packet)
{
    if (!encoding.levels)
        return;
    if (encoding.levelBlocks > 0) {
        const double level = -10.0 * std::log10(encoding.levelPower / encoding.levelBlocks);
        // Limited before the narrowing, as the level must fit 0 to 127; the logarithm of a very
        // small mean could otherwise go past that.
        encoding.lastLevel = std::uint8_t(std::clamp(std::round(level), 0.0, quietestLevel));
    }
    gst_buffer_add_audio_level_meta(packet, encoding.lastLevel, encoding.voice);
    encoding.levelPower = 0;
    encoding.levelBlocks = 0;
    encoding.voice = false;
}

// Expects a full frame whose samples are already in `counted`.
GstFlowReturn encodeFrame(OstraneOpusEncoder *self)
{
    Encoding &encoding = *self->encoding;
    GstBuffer *packet = gst_buffer_new_allocate(nullptr, maxPacketBytes, nullptr);
    GstMapInfo map;
    gst_buffer_map(packet, &map, GST_MAP_WRITE);
    const opus_int32 size =
        opus_encode(encoding.encoder, encoding.frame.data(), encoding.frameSamples, map.data, maxPacketBytes);
    gst_buffer_unmap(packet, &map);
    if (size < 0) {
        gst_buffer_unref(packet);
        GST_ELEMENT_ERROR(self, STREAM, ENCODE, (nullptr), ("Opus encoder: %s", opus_strerror(size)));
        return GST_FLOW_ERROR;
    }
    gst_buffer_set_size(packet, size);
    if (GST_CLOCK_TIME_IS_VALID(encoding.base)) {
        // The count stands at the frame's end, so the frame's length is taken off. With 2880
        // counted at 48000 Hz the packet begins at sample 1920, 40 ms after the base.
        const std::uint64_t first = encoding.counted - std::uint64_t(encoding.frameSamples);
        GST_BUFFER_PTS(packet) = encoding.base + gst_util_uint64_scale_int(first, GST_SECOND, encoding.rate);
    }
    GST_BUFFER_DURATION(packet) = frameDuration;
    // Reads the mark and clears it in one step, so just the first packet of a line has it.
    if (std::exchange(encoding.discont, false))
        GST_BUFFER_FLAG_SET(packet, GST_BUFFER_FLAG_DISCONT);
    putLevel(encoding, packet);
    encoding.filled = 0;
    return gst_pad_push(self->pads.source, packet);
}

GstFlowReturn encoderChain(GstPad *, GstObject *parent, GstBuffer *buffer)
{
    OstraneOpusEncoder *self = encoderOf(parent);
    Encoding &encoding = *self->encoding;
    if (!encoding.encoder) {
        gst_buffer_unref(buffer);
        return GST_FLOW_NOT_NEGOTIATED;
    }
    // Must come before takeLevel, since a new line clears the level sums and would lose this
    // block's, and before the copying, since the time is compared with the samples counted up to
    // this block.
    followTime(encoding, buffer);
    takeLevel(encoding, buffer);
    GstMapInfo map;
    if (!gst_buffer_map(buffer, &map, GST_MAP_READ)) {
        gst_buffer_unref(buffer);
        return GST_FLOW_ERROR;
    }
    const auto *samples = reinterpret_cast<const opus_int16 *>(map.data);
    const int total = int(map.size / sizeof(opus_int16)) / encoding.channels;
    GstFlowReturn result = GST_FLOW_OK;
    // Blocks needn't match frames: at 48000 Hz two 10 ms blocks fill one frame, while a 50 ms
    // block gives two packets and leaves 480 samples waiting. When coding or pushing fails, the
    // rest of the block is dropped.
    for (int taken = 0; taken < total && result == GST_FLOW_OK;) {
        const int length = std::min(total - taken, encoding.frameSamples - encoding.filled);
        std::copy_n(samples + std::ptrdiff_t(taken) * encoding.channels, length * encoding.channels,
                    encoding.frame.begin() + std::ptrdiff_t(encoding.filled) * encoding.channels);
        encoding.filled += length;
        encoding.counted += std::uint64_t(length);
        taken += length;
        if (encoding.filled == encoding.frameSamples)
            result = encodeFrame(self);
    }
    gst_buffer_unmap(buffer, &map);
    gst_buffer_unref(buffer);
    return result;
}

gboolean encoderSinkEvent(GstPad *pad, GstObject *parent, GstEvent *event)
{
    OstraneOpusEncoder *self = encoderOf(parent);
    switch (GST_EVENT_TYPE(event)) {
    // Consumed here, because setInputFormat pushes caps of its own that describe the coded stream.
    case GST_EVENT_CAPS: {
        GstCaps *caps = nullptr;
        gst_event_parse_caps(event, &caps);
        const bool set = setInputFormat(self, caps);
        gst_event_unref(event);
        return set;
    }
    case GST_EVENT_FLUSH_STOP:
        startLine(*self->encoding, GST_CLOCK_TIME_NONE);
        break;
    default:
        break;
    }
    return gst_pad_event_default(pad, parent, event);
}

gboolean encoderSourceQuery(GstPad *pad, GstObject *parent, GstQuery *query)
{
    if (GST_QUERY_TYPE(query) != GST_QUERY_LATENCY)
        return gst_pad_query_default(pad, parent, query);
    // The figures from upstream are needed first; without an answer there is nothing to add the
    // frame to.
    if (!gst_pad_peer_query(encoderOf(parent)->pads.sink, query))
        return FALSE;
    gboolean live = FALSE;
    GstClockTime least = 0;
    GstClockTime most = 0;
    gst_query_parse_latency(query, &live, &least, &most);
    // A frame's first sample waits for its last. An unlimited maximum is left alone, as adding to
    // that special value would wrap it to a tiny one.
    gst_query_set_latency(query, live, least + frameDuration,
                          GST_CLOCK_TIME_IS_VALID(most) ? most + frameDuration : most);
    return TRUE;
}

void ostrane_opus_encoder_class_init(OstraneOpusEncoderClass *klass)
{
    GST_DEBUG_CATEGORY_INIT(opusEncoderDebug, "ostraneopusenc", 0, "The call's Opus encoder");
    G_OBJECT_CLASS(klass)->finalize = finalizeEncoder;
    describeFilter(GST_ELEMENT_CLASS(klass), "Opus voice encoder", "Codec/Encoder/Audio",
                   "Codes 20 ms Opus frames on the single-stream encoder", &encoderInput, &encoderOutput);
}

void ostrane_opus_encoder_init(OstraneOpusEncoder *self)
{
    self->encoding = new Encoding;
    self->pads = addFilterPads(GST_ELEMENT(self), encoderChain, encoderSinkEvent);
    // Set on the source pad because latency queries travel upstream and arrive there.
    gst_pad_set_query_function(self->pads.source, encoderSourceQuery);
}

} // namespace

GType opusEncoderType()
{
    return ostrane_opus_encoder_get_type();
}

} // namespace ostrane::gst
