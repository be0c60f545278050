#pragma once

using GstPromise = struct _GstPromise; // NOLINT(bugprone-reserved-identifier): GStreamer's own name

namespace ostrane {

struct PromiseContext;

/// Sets the offer or answer (`type`) that webrtcbin's promise replied with as the local
/// description, with a=msid for each sent stream, the fingerprints of an answer's refused
/// sections aligned and the media ids recorded, and hands its text to the main thread; a
/// promise without one reports that none was made. On webrtcbin's thread.
void applyLocal(PromiseContext *context, GstPromise *promise, const char *type);

} // namespace ostrane
