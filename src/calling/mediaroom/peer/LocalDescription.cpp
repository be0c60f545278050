/*
 * The description that webrtcbin's promise delivers is edited in place, then set on webrtcbin,
 * then sent as text to the main thread. The edits come first so that webrtcbin and the receiver of
 * the text get the same SDP. The record shared with other threads gives the sent track's id and
 * takes the media ids, both under its lock.
 */
#include "calling/mediaroom/peer/LocalDescription.h"

#include "calling/mediaroom/peer/LocalMids.h"
#include "calling/mediaroom/peer/PromiseContext.h"
#include "calling/mediaroom/peer/ToMain.h"
#include "calling/mediaroom/peer/WebRtcPeer.h"

#define GST_USE_UNSTABLE_API
#include <gst/sdp/sdp.h>
#include <gst/webrtc/webrtc.h>

#include <QByteArray>

#include <cstring>
#include <utility>

namespace ostrane {

namespace {

/// Writes a=msid for each sent stream, which webrtcbin names at most in its a=ssrc lines, so
/// that peers which read only a=msid (browsers' engines) tie the stream to its track.
void addStreamIds(GstSDPMessage *sdp, LocalMids &local)
{
    QString sendTrack;
    {
        // Copied under the lock, so that it is not held during the walk through the sections.
        const QMutexLocker locker(&local.lock);
        sendTrack = local.sendTrack;
    }
    for (guint m = 0; m < gst_sdp_message_medias_len(sdp); ++m) {
        auto *media = const_cast<GstSDPMedia *>(gst_sdp_message_get_media(sdp, m));
        // A section that already names its stream keeps that name and gets no second one.
        if (gst_sdp_media_get_attribute_val(media, "msid"))
            continue;
        const bool sends =
            gst_sdp_media_get_attribute_val(media, "sendonly") || gst_sdp_media_get_attribute_val(media, "sendrecv");
        // A sending audio section without any ssrc line has no msid to copy, so it is built from
        // the track id: "mic" gives "- mic", where the dash stands for no stream.
        if (sends && g_str_equal(gst_sdp_media_get_media(media), "audio") && !sendTrack.isEmpty()
            && !gst_sdp_media_get_attribute_val(media, "ssrc")) {
            gst_sdp_media_add_attribute(media, "msid", (u"- "_qs + sendTrack).toUtf8().constData());
            continue;
        }
        for (guint a = 0; a < gst_sdp_media_attributes_len(media); ++a) {
            const GstSDPAttribute *attribute = gst_sdp_media_get_attribute(media, a);
            // The value "1234 msid:stream track" matches at " msid:", and skipping those six
            // characters leaves "stream track". The first match is enough, since the section gets
            // a single msid line.
            const char *msid =
                attribute->value && g_str_equal(attribute->key, "ssrc") ? strstr(attribute->value, " msid:") : nullptr;
            if (msid) {
                gst_sdp_media_add_attribute(media, "msid", msid + 6);
                break;
            }
        }
    }
}

void recordMids(LocalMids &record, const GstSDPMessage *sdp)
{
    QStringList mids;
    // A section without a mid still adds an empty entry, so that list positions keep matching
    // section indexes.
    for (guint m = 0; m < gst_sdp_message_medias_len(sdp); ++m)
        mids.append(QString::fromUtf8(gst_sdp_media_get_attribute_val(gst_sdp_message_get_media(sdp, m), "mid")));
    const QMutexLocker locker(&record.lock);
    record.mids = std::move(mids);
}

/// Gives each refused section of an answer the fingerprint of the others. webrtcbin refuses a
/// section as a copy of the offer's, with the remote side's fingerprint, and then refuses its own
/// description, whose fingerprints must all agree.
void alignRefusedFingerprints(GstSDPMessage *sdp)
{
    const char *own = nullptr;
    for (guint m = 0; m < gst_sdp_message_medias_len(sdp) && !own; ++m) {
        const GstSDPMedia *media = gst_sdp_message_get_media(sdp, m);
        // Port 0 marks a refused section, so the fingerprint comes from the first section in use
        // that has one. When there is none, the description stays as it is.
        if (gst_sdp_media_get_port(media) != 0)
            own = gst_sdp_media_get_attribute_val(media, "fingerprint");
    }
    if (!own)
        return;
    const QByteArray fingerprint(own);
    for (guint m = 0; m < gst_sdp_message_medias_len(sdp); ++m) {
        auto *media = const_cast<GstSDPMedia *>(gst_sdp_message_get_media(sdp, m));
        if (gst_sdp_media_get_port(media) != 0)
            continue;
        for (guint a = 0; a < gst_sdp_media_attributes_len(media); ++a) {
            if (g_str_equal(gst_sdp_media_get_attribute(media, a)->key, "fingerprint")) {
                // Not cleared here: the media section takes over the copied strings when it
                // replaces its old attribute.
                GstSDPAttribute attribute;
                gst_sdp_attribute_set(&attribute, "fingerprint", fingerprint.constData());
                gst_sdp_media_replace_attribute(media, a, &attribute);
            }
        }
    }
}

} // namespace

void applyLocal(PromiseContext *context, GstPromise *promise, const char *type)
{
    const GstStructure *reply = PromiseContext::repliedStructure(promise);
    GstWebRTCSessionDescription *description = nullptr;
    // This takes a copy out of the reply, which the function owns, may edit and frees at its end.
    if (reply)
        gst_structure_get(reply, type, GST_TYPE_WEBRTC_SESSION_DESCRIPTION, &description, nullptr);
    // Covers both a promise that was not answered and a reply that lacks a description under this
    // name.
    if (!description) {
        toMain(context->peer, [type = QString::fromLatin1(type)](WebRtcPeer *peer) {
            Q_EMIT peer->failed(u"webrtcbin made no "_qs + type);
        });
        return;
    }
    addStreamIds(description->sdp, *context->mids);
    if (description->type == GST_WEBRTC_SDP_TYPE_ANSWER)
        alignRefusedFingerprints(description->sdp);
    recordMids(*context->mids, description->sdp); // before gathering starts
    // The null stands where a promise could go: the outcome is not waited for, and the text is
    // sent on regardless.
    g_signal_emit_by_name(context->webrtc, "set-local-description", description, nullptr);
    gchar *text = gst_sdp_message_as_text(description->sdp);
    toMain(context->peer, [type = QString::fromLatin1(type), sdp = QString::fromUtf8(text)](WebRtcPeer *peer) {
        Q_EMIT peer->localDescriptionMade(type, sdp);
    });
    g_free(text);
    gst_webrtc_session_description_free(description);
}

} // namespace ostrane
