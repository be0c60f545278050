#pragma once

#include <QString>

#include <optional>

namespace ostrane {

class StatsReport;

/// The candidate pair (network path) in use when a statistics report was taken.
struct QualityPair {
    /// The selected pair of the report's transport, else the first nominated, succeeded pair;
    /// its protocol and relay use from the pair's local candidate.
    static std::optional<QualityPair> read(const StatsReport &report);

    QString id;
    /// The local candidate's transport protocol as delivered ("udp", "tcp").
    std::optional<QString> protocol;
    /// Whether the local candidate goes through a relay server.
    bool relay = false;
    /// The protocol to the relay server: "udp", "tcp" or "tls".
    std::optional<QString> relayProtocol;
    /// Seconds.
    std::optional<double> currentRoundTripTime;

    bool operator==(const QualityPair &) const = default;
};

} // namespace ostrane
