#pragma once

#include "calling/telemetry/QualityPair.h"

namespace ostrane {

class StatsReport;

/// One reading of sent audio, cut from a statistics report of the local microphone track.
struct OutboundSample {
    struct Stats {
        std::optional<double> packetsSent;
        std::optional<double> bytesSent;
        bool operator==(const Stats &) const = default;
    };
    /// What the far end reports about this stream.
    struct Remote {
        std::optional<double> packetsLost;
        /// Seconds.
        std::optional<double> jitter;
        /// Seconds.
        std::optional<double> roundTripTime;
        bool operator==(const Remote &) const = default;
    };
    /// Figures of the audio source; the media client delivers none.
    struct Source {
        std::optional<double> totalAudioEnergy;
        std::optional<double> totalSamplesDuration;
        bool operator==(const Source &) const = default;
    };

    /// The first audio "outbound-rtp" entry with the far end's report of it; nothing when the
    /// report has no such entry.
    static std::optional<OutboundSample> read(const StatsReport &report);

    /// Seconds since 1970.
    double t = 0;
    QString id;
    std::optional<QString> codec;
    Stats stats;
    std::optional<Remote> remote;
    std::optional<Source> source;
    std::optional<QualityPair> pair;

    bool operator==(const OutboundSample &) const = default;
};

} // namespace ostrane
