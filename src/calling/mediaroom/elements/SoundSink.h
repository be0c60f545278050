#pragma once

#include <glib-object.h>

namespace ostrane::gst {

/// The speaker of a call: GStreamer's sink element "ostranesoundsink", which plays on the
/// desktop's sound server from the pipeline's streaming thread alone (`SoundServerStream`), in
/// the 16-bit format, rate and channels that come. Properties as the sound server's usual sink
/// element has them: `server`, `device` (a speaker's name; none for the default),
/// `latency-time` (the least the server asks for at a time), `buffer-time` (what the server
/// holds ahead of the speaker, with the device's own delay).
///
/// Each buffer is written when the pipeline's clock says, early by what the server holds and
/// the device's delay, so that it is heard at its time; the latency query answers that delay
/// (the echo canceller's measure). When the server's buffer is full the thread sleeps until it
/// takes more; when the sound card's clock runs slower than the pipeline's, a block is left out
/// now and then so the delay heard stays put (`SpeakerBacklog`). The server is reached at the
/// first buffer; an unreachable server, a missing device and a server or device lost later are
/// posted as resource errors; a state change wakes it at once, whatever the server does.
GType soundSinkType();

} // namespace ostrane::gst
