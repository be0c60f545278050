/*
 * Sorts a GError, which must not be null, by its domain, and a core error also by its code; the
 * rest keep their own text.
 */
#include "playback/player/AudioFailureReason.h"

#include <gst/gst.h>

namespace ostrane {

QString audioFailureReason(const GError *error)
{
    if (error->domain == GST_RESOURCE_ERROR)
        return QStringLiteral("The audio file could not be read.");
    if (error->domain == GST_STREAM_ERROR
        || (error->domain == GST_CORE_ERROR && error->code == GST_CORE_ERROR_MISSING_PLUGIN))
        return QStringLiteral("The file is not audio this computer can play.");
    return QString::fromUtf8(error->message);
}

} // namespace ostrane
