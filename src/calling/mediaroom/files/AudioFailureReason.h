#pragma once

#include <QString>

using GstMessage = struct _GstMessage; // NOLINT(bugprone-reserved-identifier): GStreamer's own name

namespace ostrane {

/// What a GStreamer error message about an audio file means to the user: a file that cannot be
/// read, or one that holds no audio this computer can decode. GStreamer's own text names its
/// plugins and elements: it is only logged, as what `doing` ("playback", "decoding") met.
QString audioFailureReason(GstMessage *error, const char *doing);

} // namespace ostrane
