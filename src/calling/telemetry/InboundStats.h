#pragma once

#include <QJsonObject>
#include <QString>

#include <array>
#include <optional>
#include <utility>

namespace ostrane {

/// The figures of one received audio stream ("inbound-rtp" of kind audio), named and measured
/// as the W3C statistics standard has them; counters are cumulative since the stream began.
struct InboundStats {
    using Member = std::optional<double> InboundStats::*;

    /// Every member with its statistics name, in table order.
    static const std::array<std::pair<const char *, Member>, 15> &members();
    /// Reads the members from an entry; a missing or non-numeric member stays absent.
    static InboundStats read(const QJsonObject &entry);

    std::optional<double> packetsReceived;
    std::optional<double> packetsLost;
    std::optional<double> packetsDiscarded;
    std::optional<double> bytesReceived;
    std::optional<double> jitter;
    std::optional<double> jitterBufferDelay;
    std::optional<double> jitterBufferEmittedCount;
    std::optional<double> totalSamplesReceived;
    std::optional<double> concealedSamples;
    std::optional<double> silentConcealedSamples;
    std::optional<double> concealmentEvents;
    std::optional<double> insertedSamplesForDeceleration;
    std::optional<double> removedSamplesForAcceleration;
    std::optional<double> totalAudioEnergy;
    std::optional<double> totalSamplesDuration;

    bool operator==(const InboundStats &) const = default;
};

} // namespace ostrane
