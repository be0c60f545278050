/*
 * Channels enter the map by two routes: created here on the main thread, or announced on
 * webrtcbin's thread and parked in a locked list until the main thread adopts them. Both get the
 * same handlers, which copy what they report and pass it to the peer on the main thread. Whichever
 * container holds a channel owns one reference to it, and release() gives up handlers and
 * reference together.
 */
#include "calling/mediaroom/peer/PeerDataChannels.h"

#include "calling/mediaroom/peer/PeerLogging.h"
#include "calling/mediaroom/peer/ToMain.h"
#include "calling/mediaroom/peer/WebRtcPeer.h"

#define GST_USE_UNSTABLE_API
#include <gst/gst.h>
#include <gst/webrtc/webrtc.h>

#include <utility>

namespace ostrane {

namespace {

void onMessageData(GstWebRTCDataChannel *channel, GBytes *bytes, gpointer data)
{
    gchar *label = nullptr;
    g_object_get(channel, "label", &label, nullptr);
    gsize size = 0;
    // A message without bytes leaves the pointer null and the size 0, which is reported as an
    // empty payload. Otherwise the byte array copies the data, since the lambda runs later.
    const auto *raw = static_cast<const char *>(bytes ? g_bytes_get_data(bytes, &size) : nullptr);
    toMain(*static_cast<const QPointer<WebRtcPeer> *>(data),
           [label = QString::fromUtf8(label), payload = QByteArray(raw, qsizetype(size))](WebRtcPeer *peer) {
               Q_EMIT peer->dataReceived(label, payload);
           });
    g_free(label);
}

void onChannelState(GstWebRTCDataChannel *channel, GParamSpec *, gpointer data)
{
    GstWebRTCDataChannelState state;
    gchar *label = nullptr;
    g_object_get(channel, "ready-state", &state, "label", &label, nullptr);
    // Closing and the other states are not reported.
    if (state == GST_WEBRTC_DATA_CHANNEL_STATE_OPEN) {
        toMain(*static_cast<const QPointer<WebRtcPeer> *>(data),
               [label = QString::fromUtf8(label)](WebRtcPeer *peer) { Q_EMIT peer->channelOpened(label); });
    }
    g_free(label);
}

} // namespace

PeerDataChannels::PeerDataChannels(QPointer<WebRtcPeer> peer)
    : m_peer(std::move(peer))
{
}

PeerDataChannels::~PeerDataChannels()
{
    releaseAll();
}

void PeerDataChannels::adoptRemote(GstElement *webrtc)
{
    g_signal_connect(webrtc, "on-data-channel", G_CALLBACK(onDataChannel), this);
}

void PeerDataChannels::watch(GstWebRTCDataChannel *channel)
{
    // The address of m_peer is both the handlers' data and the key by which release() finds them
    // again, so the two must stay the same pointer.
    g_signal_connect(channel, "on-message-data", G_CALLBACK(onMessageData), &m_peer);
    g_signal_connect(channel, "notify::ready-state", G_CALLBACK(onChannelState), &m_peer);
}

void PeerDataChannels::onDataChannel(GstElement *, GstWebRTCDataChannel *channel, void *data)
{
    auto *self = static_cast<PeerDataChannels *>(data);
    // Connected right here on webrtcbin's thread, so that nothing arriving before the main thread
    // adopts the channel is missed.
    self->watch(channel);
    gchar *label = nullptr;
    g_object_get(channel, "label", &label, nullptr);
    {
        const QMutexLocker locker(&self->m_announcedLock);
        self->m_announced.append(GST_WEBRTC_DATA_CHANNEL(gst_object_ref(channel)));
    }
    // The peer owns this object: while it lives, so does self.
    toMain(self->m_peer,
           [self, channel, label = QString::fromUtf8(label)](WebRtcPeer *) { self->adoptAnnounced(channel, label); });
    g_free(label);
}

void PeerDataChannels::adoptAnnounced(GstWebRTCDataChannel *channel, const QString &label)
{
    {
        const QMutexLocker locker(&m_announcedLock);
        // If releaseAll() ran in between, the channel is no longer listed and its reference is
        // gone. The pointer is therefore just compared, and not used until it is found.
        if (!m_announced.removeOne(channel))
            return;
    }
    // The channel already kept under a label wins. Otherwise the list's reference passes to the
    // map, so none is taken or dropped here.
    if (!m_channels.contains(label)) {
        m_channels.insert(label, channel);
        return;
    }
    release(channel);
}

void PeerDataChannels::release(GstWebRTCDataChannel *channel)
{
    // Handlers go before the reference, because others may keep the channel alive and it would
    // still call them.
    g_signal_handlers_disconnect_by_data(channel, &m_peer);
    gst_object_unref(channel);
}

void PeerDataChannels::releaseAll()
{
    // The map is emptied before the loop, so a second call, such as the destructor's after an
    // explicit one, finds nothing to release twice.
    for (GstWebRTCDataChannel *channel : std::exchange(m_channels, {}))
        release(channel);
    for (GstWebRTCDataChannel *channel : std::exchange(m_announced, {}))
        release(channel);
}

bool PeerDataChannels::create(GstElement *webrtc, const QString &label, bool ordered, int maxRetransmits)
{
    GstStructure *options = gst_structure_new("options", "ordered", G_TYPE_BOOLEAN, gboolean(ordered), nullptr);
    // A negative count leaves the option out, so no limit is asked for; 0 asks for no
    // retransmission at all.
    if (maxRetransmits >= 0)
        gst_structure_set(options, "max-retransmits", G_TYPE_INT, maxRetransmits, nullptr);
    GstWebRTCDataChannel *channel = nullptr;
    g_signal_emit_by_name(webrtc, "create-data-channel", label.toUtf8().constData(), options, &channel);
    gst_structure_free(options);
    if (!channel)
        return false;
    watch(channel);
    // The old channel goes only once the new one exists, so a failed creation leaves it in place.
    if (GstWebRTCDataChannel *old = m_channels.take(label))
        release(old);
    m_channels.insert(label, channel);
    return true;
}

bool PeerDataChannels::isOpen(const QString &label) const
{
    GstWebRTCDataChannel *channel = m_channels.value(label);
    if (!channel)
        return false;
    GstWebRTCDataChannelState state;
    g_object_get(channel, "ready-state", &state, nullptr);
    return state == GST_WEBRTC_DATA_CHANNEL_STATE_OPEN;
}

bool PeerDataChannels::send(const QString &label, const QByteArray &data)
{
    // Sending before the channel is open crashes webrtcbin 1.22.
    if (!isOpen(label))
        return false;
    // Not null, since isOpen() has just found this label on the same thread.
    GstWebRTCDataChannel *channel = m_channels.value(label);
    GBytes *bytes = g_bytes_new(data.constData(), gsize(data.size()));
    GError *error = nullptr;
    const bool sent = gst_webrtc_data_channel_send_data_full(channel, bytes, &error);
    g_bytes_unref(bytes);
    if (error) {
        qCWarning(lcPeer) << "data channel send failed:" << error->message;
        g_error_free(error);
    }
    return sent;
}

} // namespace ostrane
