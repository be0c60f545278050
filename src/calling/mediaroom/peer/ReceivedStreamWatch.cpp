/*
 * Puts a buffer probe on each received pad it is given; every packet then runs through
 * packetArrived on its streaming thread. There the level is stored if it is wanted, and an awaited
 * section is announced through toMain. awaitMedia and mediaFlows share the set of mids under a
 * lock, and an atomic count beside it spares packets that lock while nothing is awaited. The
 * probes keep a plain pointer to this object, which must outlive their calls.
 */
#include "calling/mediaroom/peer/ReceivedStreamWatch.h"

#include "calling/mediaroom/peer/ToMain.h"
#include "calling/mediaroom/peer/WebRtcPeer.h"

#include <gst/gst.h>
#include <gst/rtp/rtp.h>

#include <utility>

namespace ostrane {

namespace {

/// What the probe on a received stream's pad knows of it.
struct StreamWatch {
    ReceivedStreamWatch *self;
    QString mid;
    quint32 ssrc;
};

GstPadProbeReturn onRemoteBuffer(GstPad *, GstPadProbeInfo *info, gpointer data)
{
    const auto *watch = static_cast<const StreamWatch *>(data);
    watch->self->packetArrived(GST_PAD_PROBE_INFO_BUFFER(info), watch->mid, watch->ssrc);
    return GST_PAD_PROBE_OK;
}

} // namespace

ReceivedStreamWatch::ReceivedStreamWatch(QPointer<WebRtcPeer> peer, bool readsLevelIndication)
    : m_peer(std::move(peer))
    , m_readsLevelIndication(readsLevelIndication)
{
}

void ReceivedStreamWatch::watch(GstPad *pad, const QString &mid, quint32 ssrc)
{
    gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, onRemoteBuffer, new StreamWatch{this, mid, ssrc},
                      [](gpointer watch) { delete static_cast<StreamWatch *>(watch); });
}

void ReceivedStreamWatch::packetArrived(GstBuffer *buffer, const QString &mid, quint32 ssrc)
{
    if (m_readsLevelIndication)
        readLevelIndication(buffer);
    // mediaFlows takes the mid out of the set, so only one packet per awaitMedia announces the
    // stream.
    if (m_awaitingCount.load() > 0 && mediaFlows(mid))
        toMain(m_peer, [mid, ssrc](WebRtcPeer *peer) { Q_EMIT peer->remoteAudio(mid, ssrc); });
}

void ReceivedStreamWatch::readLevelIndication(GstBuffer *buffer)
{
    const int id = m_levelExtensionId.load();
    GstRTPBuffer rtp = GST_RTP_BUFFER_INIT;
    if (id <= 0 || !buffer || !gst_rtp_buffer_map(buffer, GST_MAP_READ, &rtp))
        return;
    gpointer level = nullptr;
    guint size = 0;
    // The low seven bits are the level: a byte of 0x9e gives 30, just as 0x1e does.
    if (gst_rtp_buffer_get_extension_onebyte_header(&rtp, guint8(id), 0, &level, &size) && size >= 1)
        m_levelIndication = *static_cast<const guint8 *>(level) & 0x7f; // the top bit tells voice
    gst_rtp_buffer_unmap(&rtp);
}

void ReceivedStreamWatch::awaitMedia(const QString &mid)
{
    const QMutexLocker locker(&m_awaitingLock);
    // A mid awaited twice must count once, or the count would stay above zero after its media
    // came.
    if (!m_awaitingMedia.contains(mid)) {
        m_awaitingMedia.insert(mid);
        ++m_awaitingCount;
    }
}

bool ReceivedStreamWatch::mediaFlows(const QString &mid)
{
    const QMutexLocker locker(&m_awaitingLock);
    if (!m_awaitingMedia.remove(mid))
        return false;
    --m_awaitingCount;
    return true;
}

} // namespace ostrane
