#pragma once

#include "calling/telemetry/CallQuality.h"
#include "calling/telemetry/InboundSample.h"
#include "calling/telemetry/OutboundSample.h"

#include <QList>
#include <QMap>

#include <array>

namespace ostrane {

/// Collects one call's audio figures while its media session lasts: statistics samples of
/// received and sent audio, connection-quality states, hold and reconnection spans. At hang-up
/// `report` turns them into the audio part of the call's CallQuality.
///
/// Received audio is cut into measuring windows of at least 4.5 s; the window with the most
/// concealed audio becomes the report's `worst`, so a short bad stretch in a long call shows.
/// Every time is wall-clock seconds since 1970, the time base of the samples. Owned by the
/// call's media session; main thread only.
class QualityAccumulator final
{
public:
    /// The connection quality the media service reports for this machine's participant.
    enum class Level { excellent, good, poor, lost };

    void addInbound(const InboundSample &sample);
    void addOutbound(const OutboundSample &sample);
    /// Ends the current connection-quality span.
    void closeQualityState(double now);
    /// The audio part of the report; nothing when the microphone was never published. Open
    /// spans count up to the end of the call's media without being closed.
    std::optional<CallQuality> report(double now) const;

    // What the media session tells while it is not closed.
    /// The microphone is published and the session counts as joined (first time only).
    void notePublished(double now);
    /// The session stops measuring as it closes (first time only).
    void noteStoppedMeasuring(double now);
    void noteHeld(double now);
    void noteResumed(double now);
    void noteReconnecting(double now);
    void noteReconnected(double now);
    /// A connection-quality report; one without a level is ignored.
    void noteConnectionQuality(std::optional<Level> level, double now);

private:
    /// A running total of a cumulative counter across streams.
    struct Counter {
        std::optional<double> total;
        std::optional<double> prev;
        void add(std::optional<double> value, bool restart);
    };
    /// Lost packets: those of streams already ended plus the current stream's latest count.
    struct Loss {
        std::optional<double> total;
        std::optional<double> open;
        void add(std::optional<double> value, bool restart);
        std::optional<double> sum() const;
    };
    /// The network path of one direction.
    struct Connection {
        qint64 pairChanges = 0;
        bool relay = false;
        std::optional<QualityPair> last;
        void add(const std::optional<QualityPair> &pair);
    };
    struct Window {
        InboundSample open;
        InboundSample close;
    };
    using Numbered = std::pair<qint64, InboundSample>;

    /// The InboundStats members with a counter of their own (all but packetsLost and jitter).
    static const std::array<InboundStats::Member, 13> &countedMembers();
    const Counter &counter(InboundStats::Member member) const;
    /// The windows with the current one closed.
    QList<Window> closedWindows() const;
    std::optional<CallQuality::Worst> worstWindow(const QList<Window> &windows) const;
    CallQuality::Inbound inbound() const;
    CallQuality::Outbound outbound() const;
    CallQuality::Transport transport() const;

    std::optional<double> m_publishedAt;
    std::optional<double> m_disconnectedAt;
    std::array<Counter, 13> m_inCounters;
    Loss m_inLoss;
    std::optional<QString> m_inCodec;
    std::optional<Numbered> m_lastIn;
    qint64 m_inCount = 0;
    QList<qint64> m_jitters;
    QList<qint64> m_rtts;
    QList<Window> m_windows;
    std::optional<Numbered> m_opening;
    Connection m_downlink;
    Counter m_outPackets;
    Counter m_outBytes;
    Counter m_outEnergy;
    Counter m_outDuration;
    Loss m_outLoss;
    std::optional<QString> m_outCodec;
    std::optional<OutboundSample> m_lastOut;
    QList<qint64> m_outJitters;
    QList<qint64> m_outRtts;
    bool m_sourceSeen = false;
    Connection m_uplink;
    double m_held = 0;
    std::optional<double> m_holdAt;
    double m_reconnectSeconds = 0;
    double m_reconnectMax = 0;
    std::optional<double> m_reconnectAt;
    qint64 m_reconnects = 0;
    QMap<Level, double> m_states{{Level::excellent, 0}, {Level::good, 0}, {Level::poor, 0}, {Level::lost, 0}};
    std::optional<Level> m_state;
    double m_stateAt = 0;
    bool m_stateSeen = false;
};

} // namespace ostrane
