#pragma once

#include <glib-object.h>

namespace ostrane::gst {

/// The microphone of a call: GStreamer's source element "ostranesoundsrc", which records from the
/// desktop's sound server on the pipeline's streaming thread alone (`SoundServerStream`), one
/// block of `latency-time` (µs, 20 ms by default) a buffer, in the 16-bit format, rate and
/// channels the pipeline asks for. Properties as the sound server's usual source element has
/// them: `server`, `device` (a source's name; none for the default), `latency-time`,
/// `buffer-time` (what the server holds for us at most).
///
/// A live source: each buffer carries the running time at which its first sample was captured
/// (the echo canceller's measure), and it answers the latency query with a block and its
/// buffer. The server is reached when the first block is wanted; an unreachable server, a
/// missing device and a server or device lost later are posted as resource errors; a state
/// change wakes it at once, whatever the server does.
GType soundSourceType();

} // namespace ostrane::gst
