#pragma once

#include <QMutex>
#include <QWaitCondition>

using GstElement = struct _GstElement; // NOLINT(bugprone-reserved-identifier): GStreamer's own name

namespace ostrane {

/// An SCTP association that comes with a later offer, on a running call, starts on the thread
/// that sets its second port: it sends its first packet, and only then marks itself connecting.
/// The far side's answer, already on its way if the far side started first, can come in
/// between, find it not yet connecting and be lost; the association then never opens, and data
/// sent to it fails an assertion in the SCTP decoder (GStreamer 1.22). So received SCTP packets
/// wait here while a port is set. Used on webrtcbin's threads.
class SctpStartGuard
{
public:
    /// Follows the setting of the remote port of an SCTP encoder.
    void watchEncoder(GstElement *encoder);
    /// Follows the setting of the local port of an SCTP decoder, and holds the packets it
    /// receives while a port is set on another thread.
    void watchDecoder(GstElement *decoder);

private:
    /// Our handlers of a port's change run before the association's own binding of that port
    /// (made when the element starts, later), which may start the association, and after it.
    void watchPort(GstElement *element, const char *portChange);
    void portSetting();
    void portSet();
    void holdWhileStarting();

    QMutex m_lock;
    QWaitCondition m_started;
    int m_portsSetting = 0;
    Qt::HANDLE m_starter = nullptr;
};

} // namespace ostrane
