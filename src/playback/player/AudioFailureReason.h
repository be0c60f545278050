#pragma once

#include <QString>

typedef struct _GError GError;

namespace ostrane {

/// What a GStreamer failure to read an audio file means to the user: a file that cannot be read,
/// or one that holds no audio this computer can decode. GStreamer's own text names its plugins
/// and elements; callers only log it.
QString audioFailureReason(const GError *error);

} // namespace ostrane
