#pragma once

#include <glib-object.h>

namespace ostrane::gst {

/// What the call's Opus elements take in and put out uncoded: 16-bit samples, one or two channels
/// at one of Opus's rates.
inline constexpr char opusRawCaps[] =
    "audio/x-raw,format=S16LE,layout=interleaved,rate={48000,24000,16000,12000,8000},channels=[1,2]";

/// The call's Opus encoder: GStreamer's element "ostraneopusenc", one 20 ms Opus frame a buffer
/// out, on libopus's single-stream encoder. Coded as GStreamer's own Opus encoder does by
/// default: 64 kbit/s, constrained variable bitrate, full complexity, no in-band error
/// correction, no discontinuous transmission.
///
/// Each frame carries the time of its first sample; times run on by the samples coded while
/// the input's own stay within 40 ms of them, so the payloader's RTP times step evenly. A
/// discontinuity, or input further off, starts the line again from the input's time (a partly
/// filled frame is left out). The level that a level element put on the input goes with the
/// frame (the mean power of the blocks that started in it), for the audio-level header. The
/// latency query adds one frame.
GType opusEncoderType();

/// The call's Opus decoder: GStreamer's element "ostraneopusdec", Opus packets in (as the RTP
/// depayloader hands them) and audio out at the rate and channels the next element asks for,
/// on libopus's single-stream decoder.
///
/// A stretch announced lost (a gap event, which the depayloader makes of the jitter buffer's
/// lost packets) is concealed for its length; a stretch announced twice is concealed once. A
/// packet libopus cannot read is logged and concealed for the length of the last good one. Out
/// buffers carry the packets' times, concealment the gap's.
GType opusDecoderType();

} // namespace ostrane::gst
