/*
 * Sorts a GStreamer error by its domain into a sentence for the user, falling back to GStreamer's
 * own message for other kinds, and logs the details.
 */
#include "calling/mediaroom/files/AudioFailureReason.h"

#include <QLoggingCategory>

#include <gst/gst.h>

Q_LOGGING_CATEGORY(lcAudioFailure, "ostrane.playback.failure")

namespace ostrane {

QString audioFailureReason(GstMessage *error, const char *doing)
{
    GError *failure = nullptr;
    gchar *debug = nullptr;
    // Both results are copies this function must free; the message itself stays the caller's.
    gst_message_parse_error(error, &failure, &debug);
    QString reason;
    if (failure->domain == GST_RESOURCE_ERROR)
        reason = QStringLiteral("The audio file could not be read.");
    else if (failure->domain == GST_STREAM_ERROR
             || (failure->domain == GST_CORE_ERROR && failure->code == GST_CORE_ERROR_MISSING_PLUGIN))
        reason = QStringLiteral("The file is not audio this computer can play.");
    else
        reason = QString::fromUtf8(failure->message);
    // Logged before the frees below, which end both texts.
    qCInfo(lcAudioFailure) << doing << "failed:" << failure->message << debug;
    g_error_free(failure);
    g_free(debug);
    return reason;
}

} // namespace ostrane
