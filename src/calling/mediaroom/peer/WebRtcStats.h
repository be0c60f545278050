#pragma once

#include "calling/telemetry/StatsReport.h"

#include <QVariantMap>

namespace ostrane {

/// Cuts webrtcbin's statistics of one peer connection down to the report of one audio track,
/// in the W3C shape the quality readers take: the track's RTP entry ("outbound-rtp" with its
/// "remote-inbound-rtp", or "inbound-rtp"), its codec, its transport, the selected candidate
/// pair and that pair's local candidate. Names become the standard's camelCase; every entry
/// carries the wall-clock time of the reading.
class WebRtcStats
{
public:
    enum class Direction { sending, receiving };

    /// `raw` maps entry ids to their members as webrtcbin names them (nested structures as
    /// maps). `ssrc` picks the track's stream; 0 takes the first audio stream of the direction.
    /// An empty report when the connection has no such stream.
    static StatsReport trackReport(const QVariantMap &raw, Direction direction, quint32 ssrc, qint64 timestampUs);
};

} // namespace ostrane
