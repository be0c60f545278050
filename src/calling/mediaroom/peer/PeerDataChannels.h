#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QPointer>
#include <QString>

using GstElement = struct _GstElement; // NOLINT(bugprone-reserved-identifier): GStreamer's own name
using GstWebRTCDataChannel = struct _GstWebRTCDataChannel; // NOLINT(bugprone-reserved-identifier): GStreamer's own name

namespace ostrane {

class WebRtcPeer;

/// The data channels of a peer by label, ours and those the remote side opened, each with our
/// handlers, which report what arrives and an opening to the peer. Main thread, but for
/// webrtcbin's announcements of the remote side's channels.
class PeerDataChannels
{
public:
    explicit PeerDataChannels(QPointer<WebRtcPeer> peer);
    ~PeerDataChannels();
    PeerDataChannels(const PeerDataChannels &) = delete;
    PeerDataChannels &operator=(const PeerDataChannels &) = delete;

    /// Takes the channels that the remote side opens on this webrtcbin.
    void adoptRemote(GstElement *webrtc);
    /// A channel of ours in place of any of that label; false when webrtcbin made none.
    bool create(GstElement *webrtc, const QString &label, bool ordered, int maxRetransmits);
    bool isOpen(const QString &label) const;
    /// Sends on an open channel; false when the channel is unknown or not open (yet).
    bool send(const QString &label, const QByteArray &data);
    /// Lets every channel go, once webrtcbin stopped: no handler outlives this object and no
    /// reference outlives the peer.
    void releaseAll();

private:
    static void onDataChannel(GstElement *, GstWebRTCDataChannel *channel, void *data);
    void watch(GstWebRTCDataChannel *channel);
    /// Keeps an announced channel under its label, unless one of that label is kept already.
    void adoptAnnounced(GstWebRTCDataChannel *channel, const QString &label);
    void release(GstWebRTCDataChannel *channel);

    QPointer<WebRtcPeer> m_peer;
    QHash<QString, GstWebRTCDataChannel *> m_channels; // main thread only
    /// Channels the remote side opened, each with a reference and our handlers, from the moment
    /// webrtcbin announces them until the main thread takes them into m_channels.
    QMutex m_announcedLock;
    QList<GstWebRTCDataChannel *> m_announced;
};

} // namespace ostrane
