#pragma once

#include <gst/gst.h>

namespace ostrane::gst {

/// webrtcbin's receive bin for a transport puts a queue between the ICE source and the DTLS and
/// SRTP decoding: while the transport is held back (ICE not connected, the description not yet
/// applied) the queue leaks, so the source's thread, which also answers ICE's checks, never
/// waits. Once the transport passes, the queue only hands every packet to a thread of its own,
/// a wake-up a packet. From then on, and as long as it passes, the source's thread takes each
/// packet straight into the decoding; the queue carries the first packet after each change, and
/// with it the stream's events. A receive bin of another shape is left as it is.
void shortenReceivePath(GstElement *receiveBin);

} // namespace ostrane::gst
