#pragma once

#include "foundation/json/JsonCodec.h"

#include <QString>

#include <optional>

namespace ostrane {

/// The measured connection of one leg of a past call (one endpoint that took part: this
/// computer, a phone app, a browser, a desk phone), as the call history sends it. Named
/// `CallRecord::Quality` where it is read. Numbers are seconds unless the key says otherwise;
/// the codes are kept as sent (the connection wording names them). Compared field by field.
struct CallLegQuality {
    /// The worst measured stretch of the leg.
    struct Worst {
        /// Seconds after the start of the leg at which the stretch began.
        qint64 at = 0;
        std::optional<double> span_s;
        std::optional<double> filled_pct;
        std::optional<double> loss_pct;
        std::optional<qint64> rtt_ms;
        /// "wifi", "cellular", "ethernet", "vpn", "other".
        std::optional<QString> network;
        bool operator==(const Worst &) const = default;
    };

    /// The phone system's own count of the audio this leg's party sent.
    struct Switch {
        std::optional<qint64> packets;
        qint64 flaws = 0;
        bool operator==(const Switch &) const = default;
    };

    QString leg_uuid;
    /// The extension whose endpoint this leg is.
    QString extension;
    /// "app", "browser".
    QString endpoint_kind;
    qint64 start_at = 0;
    std::optional<double> seconds;
    /// Seconds of the leg covered by measurements.
    std::optional<double> sampled;
    /// "excellent", "good", "poor".
    QString grade;
    std::optional<double> excellent;
    std::optional<double> good;
    std::optional<double> poor;
    std::optional<double> lost;
    qint64 reconnects = 0;
    /// The network the leg ended on.
    std::optional<QString> network;
    /// The audio route the leg ended on: "earpiece", "speaker", "bluetooth", "wired".
    std::optional<QString> route;
    std::optional<double> heard_loss_pct;
    std::optional<qint64> heard_jitter_ms;
    std::optional<double> heard_filled_pct;
    std::optional<double> sent_loss_pct;
    std::optional<qint64> rtt_ms;
    std::optional<qint64> rtt_max_ms;
    std::optional<Worst> worst;
    /// JSON key "switch".
    std::optional<Switch> switch_;
    /// "iphone", "ipad", "mac", "android", "windows".
    std::optional<QString> platform;
    std::optional<double> muted;
    std::optional<double> reconnecting_max;
    std::optional<double> network_unavailable;
    std::optional<QString> network_start;
    std::optional<qint64> network_changes;
    std::optional<qint64> network_drops;
    std::optional<QString> route_start;
    std::optional<qint64> route_changes;
    std::optional<qint64> audio_interruptions;
    std::optional<QString> disconnect;
    std::optional<bool> low_power;
    /// "serious", "critical".
    std::optional<QString> thermal_max;

    bool operator==(const CallLegQuality &) const = default;
};
OSTRANE_JSON_RECORD(CallLegQuality::Worst, at, span_s, filled_pct, loss_pct, rtt_ms, network)
OSTRANE_JSON_RECORD(CallLegQuality::Switch, packets, flaws)

[[maybe_unused]] inline auto ostraneJsonFields(const CallLegQuality *)
{
    using Q = CallLegQuality;
    using json::field;
    return std::make_tuple(
        field("leg_uuid", &Q::leg_uuid), field("extension", &Q::extension), field("endpoint_kind", &Q::endpoint_kind),
        field("start_at", &Q::start_at), field("seconds", &Q::seconds), field("sampled", &Q::sampled),
        field("grade", &Q::grade), field("excellent", &Q::excellent), field("good", &Q::good), field("poor", &Q::poor),
        field("lost", &Q::lost), field("reconnects", &Q::reconnects), field("network", &Q::network),
        field("route", &Q::route), field("heard_loss_pct", &Q::heard_loss_pct),
        field("heard_jitter_ms", &Q::heard_jitter_ms), field("heard_filled_pct", &Q::heard_filled_pct),
        field("sent_loss_pct", &Q::sent_loss_pct), field("rtt_ms", &Q::rtt_ms), field("rtt_max_ms", &Q::rtt_max_ms),
        field("worst", &Q::worst), field("switch", &Q::switch_), field("platform", &Q::platform),
        field("muted", &Q::muted), field("reconnecting_max", &Q::reconnecting_max),
        field("network_unavailable", &Q::network_unavailable), field("network_start", &Q::network_start),
        field("network_changes", &Q::network_changes), field("network_drops", &Q::network_drops),
        field("route_start", &Q::route_start), field("route_changes", &Q::route_changes),
        field("audio_interruptions", &Q::audio_interruptions), field("disconnect", &Q::disconnect),
        field("low_power", &Q::low_power), field("thermal_max", &Q::thermal_max));
}

} // namespace ostrane
