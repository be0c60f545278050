#pragma once

using GstElement = struct _GstElement; // NOLINT(bugprone-reserved-identifier): GStreamer's own name

namespace ostrane::gst {

/// Stops the bins that bring received packets into webrtcbin (ICE source, queue, DTLS
/// decoder) and joins their threads. The pipeline's own stop goes from the sinks to the
/// sources, so packets would still reach the SCTP decoder while it removes its stream pads,
/// and its pad for a new stream can then be freed under it (GStreamer 1.22).
void stopReceiving(GstElement *pipeline);

} // namespace ostrane::gst
