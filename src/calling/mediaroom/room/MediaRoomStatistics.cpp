/*
 * Gathers statistics for the tracks being watched. requestStatistics asks the peers, and
 * onStatistics turns their raw figures into one report per track: the microphone's from the
 * publisher, the others from the subscriber by the ssrc that onRemoteAudio stored.
 */
#include "calling/mediaroom/room/MediaRoom.h"

#include "calling/mediaroom/peer/WebRtcStats.h"
#include "calling/mediaroom/room/MediaRoomPeers.h"

#include <QDateTime>

#include <chrono>

using namespace std::chrono_literals;

namespace ostrane {

void MediaRoom::setStatisticsEnabled(const QString &trackSid, bool enabled)
{
    if (enabled)
        m_statsTracks.insert(trackSid);
    else
        m_statsTracks.remove(trackSid);
    // The timer runs only while a track is watched. One already running is not restarted, so
    // adding tracks does not delay the next round.
    if (m_statsTracks.isEmpty())
        m_statsTimer.stop();
    else if (!m_statsTimer.isActive())
        m_statsTimer.start();
}

void MediaRoom::requestStatistics()
{
    if (!m_peers || m_state != ConnectionState::connected)
        return;
    bool local = false;
    bool remote = false;
    // Each peer is asked at most once, however many tracks it carries.
    for (const QString &track : std::as_const(m_statsTracks)) {
        if (track == m_micTrack)
            local = true;
        else if (m_trackSsrc.contains(track))
            remote = true;
    }
    if (local)
        m_peers->publisher->requestStats();
    if (remote)
        m_peers->subscriber->requestStats();
}

void MediaRoom::onStatistics(bool publisher, const QVariantMap &raw)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch() * 1000;
    // Iterates over a copy, since a receiver of statisticsUpdated may change the watched set.
    for (const QString &track : QSet(m_statsTracks)) {
        StatsReport report;
        if (publisher && track == m_micTrack)
            report = WebRtcStats::trackReport(raw, WebRtcStats::Direction::sending, 0, now);
        else if (!publisher && m_trackSsrc.contains(track))
            report = WebRtcStats::trackReport(raw, WebRtcStats::Direction::receiving, m_trackSsrc.value(track), now);
        if (!report.entries().isEmpty())
            Q_EMIT statisticsUpdated(track, report);
    }
}

} // namespace ostrane
