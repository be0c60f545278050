#pragma once

#include "calling/telemetry/InboundStats.h"
#include "calling/telemetry/QualityPair.h"

namespace ostrane {

class StatsReport;

/// One reading of received audio, cut from a statistics report of a remote audio track.
struct InboundSample {
    /// The first audio "inbound-rtp" entry of the report; nothing when there is none.
    static std::optional<InboundSample> read(const StatsReport &report);

    /// Seconds since 1970.
    double t = 0;
    /// Statistics id of the stream; a new id means a new stream.
    QString id;
    /// The codec's MIME type as delivered ("audio/opus").
    std::optional<QString> codec;
    InboundStats stats;
    std::optional<QualityPair> pair;

    bool operator==(const InboundSample &) const = default;
};

} // namespace ostrane
