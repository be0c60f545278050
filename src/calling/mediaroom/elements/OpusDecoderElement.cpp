/*
 * Turns Opus packets into timed 16-bit sound and fills losses with libopus's concealment. Caps
 * events and reconfigure requests lead to negotiate, which makes the decoder; until that has
 * succeeded, packets are refused. decoderChain sends good packets through putOut, and empty or
 * unreadable ones through conceal, as gap events are. Both ways end in putOut, which moves
 * `playedEnd` on, and conceal reads that to avoid filling the same stretch twice. The state is
 * held in Decoding, made with the element and deleted in its finalizer.
 */
#include "calling/mediaroom/elements/OpusElements.h"

#include "calling/mediaroom/elements/GstSupport.h"

#include <QLoggingCategory>

#include <gst/gst.h>
#include <opus.h>

#include <algorithm>
#include <cstdint>
#include <utility>

Q_LOGGING_CATEGORY(lcOpusDecoder, "ostrane.calling.opus")

GST_DEBUG_CATEGORY_STATIC(opusDecoderDebug);

namespace ostrane::gst {

namespace {

/// Opus conceals in steps of 2.5 ms.
constexpr GstClockTimeDiff concealmentStep = 2500 * GST_USECOND;
/// What a lost packet is taken to have held before any packet said otherwise.
constexpr GstClockTime usualPacket = 20 * GST_MSECOND;
/// Of the packets that cannot be decoded, the first and then every so many are logged.
constexpr std::uint64_t badPacketsPerLogLine = 500;

/// The element's state besides GStreamer's; streaming thread only.
struct Decoding {
    OpusDecoder *decoder = nullptr;
    int rate = 0; // out
    int channels = 0; // out
    // Taken from the input's caps, and only a preference: the next element may settle on another
    // count, which `channels` then holds.
    int streamChannels = 1;

    // Unknown after a restart or after sound without a time; conceal then fills a gap at its full
    // length.
    GstClockTime playedEnd = GST_CLOCK_TIME_NONE; // the end of what was put out
    GstClockTime lastPacket = usualPacket; // what the last good packet held
    // Negative when the last concealment was rounded up, so the next one comes out shorter.
    GstClockTimeDiff leftover = 0; // of a loss, less than a concealment step
    std::uint64_t badPackets = 0;

    ~Decoding()
    {
        if (decoder)
            opus_decoder_destroy(decoder);
    }

    void restart()
    {
        // Clears the signal history but keeps the decoder with its rate and channels. `lastPacket`
        // also stays, as a guess for the next loss.
        if (decoder)
            opus_decoder_ctl(decoder, OPUS_RESET_STATE);
        playedEnd = GST_CLOCK_TIME_NONE;
        leftover = 0;
    }
};

// GObject allocates this zeroed and runs no C++ constructors, so the state with default values
// sits behind a pointer that the instance's init and finalizer manage.
struct OstraneOpusDecoder {
    GstElement parent;
    FilterPads pads;
    Decoding *decoding;
};

struct OstraneOpusDecoderClass {
    GstElementClass parent;
};

// Defines the type function, which registers the type on first use, and the parent class pointer
// that the finalizer chains up to. It finds the class and instance init functions by their names.
G_DEFINE_TYPE(OstraneOpusDecoder, ostrane_opus_decoder, GST_TYPE_ELEMENT)

GstStaticPadTemplate decoderInput = GST_STATIC_PAD_TEMPLATE("sink", GST_PAD_SINK, GST_PAD_ALWAYS,
                                                            GST_STATIC_CAPS("audio/x-opus,channel-mapping-family=0"));
GstStaticPadTemplate decoderOutput =
    GST_STATIC_PAD_TEMPLATE("src", GST_PAD_SRC, GST_PAD_ALWAYS, GST_STATIC_CAPS(opusRawCaps));

OstraneOpusDecoder *decoderOf(gpointer element)
{
    return static_cast<OstraneOpusDecoder *>(element);
}

void finalizeDecoder(GObject *object)
{
    delete decoderOf(object)->decoding;
    G_OBJECT_CLASS(ostrane_opus_decoder_parent_class)->finalize(object);
}

/// Agrees the output with the next element: the rate and channels it takes, nearest to Opus's
/// own rate and the stream's channels. A new decoder when they changed.
bool negotiate(OstraneOpusDecoder *self)
{
    Decoding &decoding = *self->decoding;
    GstCaps *templateCaps = gst_pad_get_pad_template_caps(self->pads.source);
    // The template acts as the filter, so what comes back is what both sides can take. With no
    // peer linked it is the template itself.
    GstCaps *allowed = gst_pad_peer_query_caps(self->pads.source, templateCaps);
    gst_caps_unref(templateCaps);
    if (gst_caps_is_empty(allowed)) {
        gst_caps_unref(allowed);
        return false;
    }
    allowed = gst_caps_truncate(allowed);
    GstStructure *structure = gst_caps_get_structure(allowed, 0);
    // A field already fixed is left as it is. If the next element offers 16000 and 8000, this
    // picks 16000, and libopus then decodes straight to that rate with no resampler needed.
    gst_structure_fixate_field_nearest_int(structure, "rate", 48000);
    gst_structure_fixate_field_nearest_int(structure, "channels", decoding.streamChannels);
    allowed = gst_caps_fixate(allowed);
    structure = gst_caps_get_structure(allowed, 0);
    int rate = 0;
    int channels = 0;
    gst_structure_get_int(structure, "rate", &rate);
    gst_structure_get_int(structure, "channels", &channels);
    // With the same format the decoder is kept along with its history, so a reconfigure in
    // mid-call doesn't break the sound.
    if (!decoding.decoder || rate != decoding.rate || channels != decoding.channels) {
        if (decoding.decoder)
            opus_decoder_destroy(std::exchange(decoding.decoder, nullptr));
        int error = OPUS_OK;
        decoding.decoder = opus_decoder_create(rate, channels, &error);
        if (!decoding.decoder) {
            gst_caps_unref(allowed);
            GST_ELEMENT_ERROR(self, LIBRARY, INIT, (nullptr), ("Opus decoder: %s", opus_strerror(error)));
            return false;
        }
        // A stereo stream heard in mono loses nothing to phase inversion.
        opus_decoder_ctl(decoding.decoder, OPUS_SET_PHASE_INVERSION_DISABLED(1));
        decoding.rate = rate;
        decoding.channels = channels;
        decoding.restart();
        GST_CAT_INFO_OBJECT(opusDecoderDebug, self, "decoding to %d Hz, %d channels", rate, channels);
    }
    const bool set = gst_pad_push_event(self->pads.source, gst_event_new_caps(allowed));
    gst_caps_unref(allowed);
    return set;
}

/// Puts out what `decode` writes into room for `samples` (it returns the count written, or a
/// libopus error), timed from `time`. GST_FLOW_CUSTOM_ERROR when `decode` failed: nothing was
/// put out.
template<typename Decode>
GstFlowReturn putOut(OstraneOpusDecoder *self, int samples, GstClockTime time, bool discont, Decode decode)
{
    Decoding &decoding = *self->decoding;
    GstBuffer *out =
        gst_buffer_new_allocate(nullptr, gsize(samples) * gsize(decoding.channels) * sizeof(opus_int16), nullptr);
    GstMapInfo map;
    gst_buffer_map(out, &map, GST_MAP_WRITE);
    // `samples` is only the room there is; the buffer is cut below to the count that was really
    // written.
    const int decoded = decode(reinterpret_cast<opus_int16 *>(map.data));
    gst_buffer_unmap(out, &map);
    // Nothing written counts as success, with no buffer pushed. `playedEnd` is untouched on both
    // early returns, so a failed packet can still be concealed from its own time.
    if (decoded <= 0) {
        gst_buffer_unref(out);
        return decoded == 0 ? GST_FLOW_OK : GST_FLOW_CUSTOM_ERROR;
    }
    gst_buffer_set_size(out, gsize(decoded) * gsize(decoding.channels) * sizeof(opus_int16));
    // From the samples written, not from the packet's stated duration: 960 at 48000 Hz make 20 ms.
    const GstClockTime duration = gst_util_uint64_scale_int(std::uint64_t(decoded), GST_SECOND, decoding.rate);
    GST_BUFFER_PTS(out) = time;
    GST_BUFFER_DURATION(out) = duration;
    if (discont)
        GST_BUFFER_FLAG_SET(out, GST_BUFFER_FLAG_DISCONT);
    decoding.playedEnd = GST_CLOCK_TIME_IS_VALID(time) ? time + duration : GST_CLOCK_TIME_NONE;
    return gst_pad_push(self->pads.source, out);
}

/// Conceals a lost stretch, less what was put out of it already.
GstFlowReturn conceal(OstraneOpusDecoder *self, GstClockTime start, GstClockTime length)
{
    Decoding &decoding = *self->decoding;
    // A gap of unknown or zero length is taken to be as long as the last good packet.
    if (!GST_CLOCK_TIME_IS_VALID(length) || length == 0)
        length = decoding.lastPacket;
    if (GST_CLOCK_TIME_IS_VALID(start) && GST_CLOCK_TIME_IS_VALID(decoding.playedEnd)) {
        // With sound put out up to 60 ms, a gap from 40 to 60 ms is finished already, while one
        // from 40 to 80 ms shrinks to the 20 ms that start at 60.
        if (start + length <= decoding.playedEnd)
            return GST_FLOW_OK;
        if (start < decoding.playedEnd) {
            length -= decoding.playedEnd - start;
            start = decoding.playedEnd;
        }
    }
    const GstClockTimeDiff missing = GstClockTimeDiff(length) + decoding.leftover;
    // libopus conceals only whole steps, so the length goes to the nearest one and the difference
    // is carried. A 21 ms loss gives 20 ms and leaves 1 ms over; a second gives 22.5 ms from 22
    // and leaves -0.5 ms. Many short losses therefore don't add up to a drift.
    const GstClockTimeDiff aligned = (missing + concealmentStep / 2) / concealmentStep * concealmentStep;
    decoding.leftover = missing - aligned;
    // Under half a step there is nothing to put out yet; `leftover` keeps the amount for the next
    // loss.
    if (aligned <= 0)
        return GST_FLOW_OK;
    const int samples = int(gst_util_uint64_scale_int(std::uint64_t(aligned), decoding.rate, GST_SECOND));
    GST_CAT_LOG_OBJECT(opusDecoderDebug, self, "concealing %d samples", samples);
    // A null packet asks libopus to continue the sound from its history, for exactly `samples` per
    // channel.
    return putOut(self, samples, start, true,
                  [&](opus_int16 *pcm) { return opus_decode(decoding.decoder, nullptr, 0, pcm, samples, 0); });
}

/// A packet libopus cannot read: logged, and concealed as if lost.
GstFlowReturn concealBadPacket(OstraneOpusDecoder *self, GstBuffer *packet, int error)
{
    Decoding &decoding = *self->decoding;
    // The count is compared before it goes up, so the 1st and the 501st bad packet are logged, and
    // the message shows the count including the current one.
    if (decoding.badPackets++ % badPacketsPerLogLine == 0)
        qCWarning(lcOpusDecoder).nospace() << "a received audio packet could not be decoded (" << opus_strerror(error)
                                           << "), concealed; " << decoding.badPackets << " so far";
    return conceal(self, GST_BUFFER_PTS(packet), decoding.lastPacket);
}

// Owns the packet, so each way out releases it.
GstFlowReturn decoderChain(GstPad *, GstObject *parent, GstBuffer *packet)
{
    OstraneOpusDecoder *self = decoderOf(parent);
    Decoding &decoding = *self->decoding;
    // The check clears the pad's reconfigure flag. It is set again on failure, or the next packet
    // would go on with the old format without another try.
    if (gst_pad_check_reconfigure(self->pads.source) && !negotiate(self)) {
        gst_pad_mark_reconfigure(self->pads.source);
        gst_buffer_unref(packet);
        // Pushing caps also fails while the pad flushes. Reporting that as a format error would
        // stop the stream for what is an ordinary shutdown or seek.
        return GST_PAD_IS_FLUSHING(self->pads.source) ? GST_FLOW_FLUSHING : GST_FLOW_NOT_NEGOTIATED;
    }
    if (!decoding.decoder) {
        gst_buffer_unref(packet);
        return GST_FLOW_NOT_NEGOTIATED;
    }
    GstMapInfo map;
    if (!gst_buffer_map(packet, &map, GST_MAP_READ)) {
        gst_buffer_unref(packet);
        return GST_FLOW_ERROR;
    }
    GstFlowReturn result = GST_FLOW_OK;
    // An empty buffer stands for a lost packet, with its own time and duration giving the stretch
    // to fill.
    if (map.size == 0) {
        result = conceal(self, GST_BUFFER_PTS(packet), GST_BUFFER_DURATION(packet));
    } else {
        const auto size = opus_int32(std::min<gsize>(map.size, G_MAXINT32));
        // Read from the packet's header, at the decoder's output rate, so the buffer can be sized
        // before decoding. A negative result is a libopus error and goes on to the log through
        // `error`.
        const int samples = opus_decoder_get_nb_samples(decoding.decoder, map.data, size);
        int error = samples;
        if (samples > 0) {
            result = putOut(self, samples, GST_BUFFER_PTS(packet),
                            GST_BUFFER_FLAG_IS_SET(packet, GST_BUFFER_FLAG_DISCONT), [&](opus_int16 *pcm) {
                                // Kept outside the lambda because putOut reports a failure only as
                                // a general code, while the log names libopus's reason.
                                error = opus_decode(decoding.decoder, map.data, size, pcm, samples, 0);
                                return error;
                            });
        }
        if (samples <= 0 || result == GST_FLOW_CUSTOM_ERROR) {
            result = concealBadPacket(self, packet, error);
        } else {
            // Reached when decoding worked, even if the next element refused the buffer: the
            // packet's length is known either way.
            decoding.lastPacket = gst_util_uint64_scale_int(std::uint64_t(samples), GST_SECOND, decoding.rate);
        }
    }
    gst_buffer_unmap(packet, &map);
    gst_buffer_unref(packet);
    return result;
}

gboolean decoderSinkEvent(GstPad *pad, GstObject *parent, GstEvent *event)
{
    OstraneOpusDecoder *self = decoderOf(parent);
    Decoding &decoding = *self->decoding;
    switch (GST_EVENT_TYPE(event)) {
    // The event ends here. The next element gets the raw caps that negotiate pushes; the coded
    // ones would misdescribe the output.
    case GST_EVENT_CAPS: {
        GstCaps *caps = nullptr;
        gst_event_parse_caps(event, &caps);
        int channels = 1;
        gst_structure_get_int(gst_caps_get_structure(caps, 0), "channels", &channels);
        decoding.streamChannels = channels;
        gst_event_unref(event);
        return negotiate(self);
    }
    // Once a decoder exists the gap becomes sound, so the event isn't passed on. Before that it
    // goes on as a plain gap.
    case GST_EVENT_GAP: {
        if (!decoding.decoder)
            break;
        GstClockTime start = GST_CLOCK_TIME_NONE;
        GstClockTime length = GST_CLOCK_TIME_NONE;
        gst_event_parse_gap(event, &start, &length);
        gst_event_unref(event);
        return conceal(self, start, length) == GST_FLOW_OK;
    }
    // What follows a flush has no link to the sound before it, so the old history and end time
    // must not shape it.
    case GST_EVENT_FLUSH_STOP:
        decoding.restart();
        break;
    default:
        break;
    }
    return gst_pad_event_default(pad, parent, event);
}

void ostrane_opus_decoder_class_init(OstraneOpusDecoderClass *klass)
{
    GST_DEBUG_CATEGORY_INIT(opusDecoderDebug, "ostraneopusdec", 0, "The call's Opus decoder");
    G_OBJECT_CLASS(klass)->finalize = finalizeDecoder;
    describeFilter(GST_ELEMENT_CLASS(klass), "Opus voice decoder", "Codec/Decoder/Audio",
                   "Decodes and conceals Opus on the single-stream decoder", &decoderInput, &decoderOutput);
}

void ostrane_opus_decoder_init(OstraneOpusDecoder *self)
{
    self->decoding = new Decoding;
    self->pads = addFilterPads(GST_ELEMENT(self), decoderChain, decoderSinkEvent);
}

} // namespace

GType opusDecoderType()
{
    return ostrane_opus_decoder_get_type();
}

} // namespace ostrane::gst
