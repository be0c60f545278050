#pragma once

#include <QMutex>
#include <QPointer>
#include <QSet>
#include <QString>

#include <atomic>

using GstBuffer = struct _GstBuffer; // NOLINT(bugprone-reserved-identifier): GStreamer's own name
using GstPad = struct _GstPad; // NOLINT(bugprone-reserved-identifier): GStreamer's own name

namespace ostrane {

class WebRtcPeer;

/// What a peer follows of its received streams, packet by packet on their streaming threads:
/// the sections made active again whose media is awaited (the first packet after that announces
/// the stream again as the peer's remoteAudio), and the audio level that the last packet carried
/// in its audio-level header extension, when the peer reads it.
class ReceivedStreamWatch
{
public:
    ReceivedStreamWatch(QPointer<WebRtcPeer> peer, bool readsLevelIndication);

    /// The section of that mid was made active again: its media is awaited.
    void awaitMedia(const QString &mid);
    /// Media of the section flows: true when it was awaited.
    bool mediaFlows(const QString &mid);
    /// Follows the packets of a received stream's pad.
    void watch(GstPad *pad, const QString &mid, quint32 ssrc);
    /// A packet of the received stream of that mid and SSRC.
    void packetArrived(GstBuffer *buffer, const QString &mid, quint32 ssrc);

    /// The id of the received streams' audio-level extension; 0: not negotiated.
    void setLevelExtensionId(int id) { m_levelExtensionId = id; }
    /// RFC 6464's level of the last packet (0 the loudest, 127 silence); −1 before any.
    int levelIndication() const { return m_levelIndication.load(); }

private:
    void readLevelIndication(GstBuffer *buffer);

    QPointer<WebRtcPeer> m_peer;
    QMutex m_awaitingLock;
    QSet<QString> m_awaitingMedia; // mids of sections made active again, until their media flows
    std::atomic_int m_awaitingCount = 0;
    bool m_readsLevelIndication = false;
    std::atomic_int m_levelExtensionId = 0;
    std::atomic_int m_levelIndication = -1;
};

} // namespace ostrane
