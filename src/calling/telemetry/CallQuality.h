#pragma once

#include "calling/telemetry/CallContext.h"
#include "foundation/json/JsonCodec.h"

#include <QString>

#include <optional>

namespace ostrane {

struct QualityEnvironment;

/// One call's end-of-call quality report: how the call's audio went and the circumstances of
/// the call. The call's QualityAccumulator makes it with the audio members, the media session
/// adds `sdk`, and the coordinator's finish step adds the rest. It travels as the `quality`
/// member of the hang-up request and waits in the QualityStore until delivered.
///
/// Members are declared in the order the report file writes them (`in` last); every member but
/// `v` and `complete` is optional and left out of the JSON when absent. Seconds are rounded to
/// one decimal and milliseconds and counts to whole numbers by the code that fills them.
struct CallQuality {
    struct Seconds {
        std::optional<double> joined;
        std::optional<double> sampled;
        std::optional<double> held;
        std::optional<double> reconnecting;
        std::optional<double> reconnecting_max;
        std::optional<double> muted;
        std::optional<double> network_unavailable;
        bool operator==(const Seconds &) const = default;
    };

    /// Seconds in each connection-quality state.
    struct States {
        std::optional<double> excellent;
        std::optional<double> good;
        std::optional<double> poor;
        std::optional<double> lost;
        bool operator==(const States &) const = default;
    };

    struct Transport {
        std::optional<QString> protocol;
        std::optional<QString> uplink;
        std::optional<bool> relay;
        std::optional<qint64> pair_changes;
        std::optional<qint64> rtt_ms_mean;
        std::optional<qint64> rtt_ms_max;
        bool operator==(const Transport &) const = default;
    };

    /// Received audio.
    struct Inbound {
        std::optional<QString> codec;
        std::optional<qint64> packets;
        std::optional<qint64> lost;
        std::optional<qint64> discarded;
        std::optional<qint64> bytes;
        std::optional<qint64> jitter_ms_mean;
        std::optional<qint64> jitter_ms_max;
        std::optional<qint64> jitter_buffer_ms_mean;
        std::optional<qint64> samples;
        std::optional<qint64> concealed;
        std::optional<qint64> silent_concealed;
        std::optional<qint64> concealment_events;
        std::optional<qint64> inserted;
        std::optional<qint64> removed;
        std::optional<double> energy;
        std::optional<double> duration_s;
        bool operator==(const Inbound &) const = default;
    };

    /// Sent audio; loss, jitter and round-trip time as the far end reports them.
    struct Outbound {
        std::optional<QString> codec;
        std::optional<qint64> packets;
        std::optional<qint64> bytes;
        std::optional<qint64> lost;
        std::optional<qint64> jitter_ms_mean;
        std::optional<qint64> jitter_ms_max;
        std::optional<qint64> rtt_ms_mean;
        std::optional<qint64> rtt_ms_max;
        std::optional<double> energy;
        std::optional<double> duration_s;
        bool operator==(const Outbound &) const = default;
    };

    /// The measuring window of received audio with the most concealment.
    struct Worst {
        std::optional<double> at_s;
        std::optional<double> span_s;
        std::optional<double> concealed_pct;
        std::optional<double> audible_pct;
        std::optional<double> loss_pct;
        std::optional<qint64> jitter_ms;
        std::optional<qint64> rtt_ms;
        std::optional<QString> network;
        std::optional<QString> route;
        bool operator==(const Worst &) const = default;
    };

    /// Call set-up times in whole milliseconds, from the user's action (or the push) on.
    struct Timing {
        std::optional<qint64> ring_ms;
        std::optional<qint64> audio_configured_ms;
        std::optional<qint64> audio_active_ms;
        std::optional<qint64> claimed_ms;
        std::optional<qint64> joined_ms;
        std::optional<qint64> remote_audio_ms;
        std::optional<qint64> ringing_ms;
        bool operator==(const Timing &) const = default;
    };

    /// Adds the application, build, system, hardware model and network kind, then the call's
    /// context. `now` is call-clock seconds. Returns a new report; this one is not changed.
    CallQuality finish(const std::optional<QString> &networkKind, const std::optional<QString> &audioRoute,
                       const std::optional<CallContext> &context, double now) const;
    /// The same with a given environment instead of this process's own.
    CallQuality finish(const QualityEnvironment &environment, const std::optional<QString> &networkKind,
                       const std::optional<QString> &audioRoute, const std::optional<CallContext> &context,
                       double now) const;
    /// The part of the finish step that copies the call's context.
    void applyContext(const CallContext &context, double now);

    qint64 v = 1;
    bool complete = true;
    std::optional<QString> sdk;
    std::optional<QString> app;
    std::optional<QString> os;
    std::optional<QString> ua;
    std::optional<QString> network;
    std::optional<QString> route;
    std::optional<Seconds> seconds;
    std::optional<qint64> reconnects;
    std::optional<States> quality_seconds;
    std::optional<Transport> transport;
    std::optional<Outbound> out;
    std::optional<Worst> worst;
    std::optional<QString> device;
    std::optional<QString> build;
    std::optional<QString> network_start;
    std::optional<qint64> network_changes;
    std::optional<qint64> network_drops;
    std::optional<QString> route_start;
    std::optional<qint64> route_changes;
    std::optional<Timing> timing;
    std::optional<qint64> claim_retries;
    std::optional<QString> disconnect;
    std::optional<qint64> audio_interruptions;
    std::optional<bool> low_power;
    std::optional<QString> thermal_max;
    std::optional<Inbound> in;

    bool operator==(const CallQuality &) const = default;
};

OSTRANE_JSON_RECORD(CallQuality::Seconds, joined, sampled, held, reconnecting, reconnecting_max, muted,
                    network_unavailable)
OSTRANE_JSON_RECORD(CallQuality::States, excellent, good, poor, lost)
OSTRANE_JSON_RECORD(CallQuality::Transport, protocol, uplink, relay, pair_changes, rtt_ms_mean, rtt_ms_max)
OSTRANE_JSON_RECORD(CallQuality::Inbound, codec, packets, lost, discarded, bytes, jitter_ms_mean, jitter_ms_max,
                    jitter_buffer_ms_mean, samples, concealed, silent_concealed, concealment_events, inserted, removed,
                    energy, duration_s)
OSTRANE_JSON_RECORD(CallQuality::Outbound, codec, packets, bytes, lost, jitter_ms_mean, jitter_ms_max, rtt_ms_mean,
                    rtt_ms_max, energy, duration_s)
OSTRANE_JSON_RECORD(CallQuality::Worst, at_s, span_s, concealed_pct, audible_pct, loss_pct, jitter_ms, rtt_ms, network,
                    route)
OSTRANE_JSON_RECORD(CallQuality::Timing, ring_ms, audio_configured_ms, audio_active_ms, claimed_ms, joined_ms,
                    remote_audio_ms, ringing_ms)
OSTRANE_JSON_RECORD(CallQuality, v, complete, sdk, app, os, ua, network, route, seconds, reconnects, quality_seconds,
                    transport, out, worst, device, build, network_start, network_changes, network_drops, route_start,
                    route_changes, timing, claim_retries, disconnect, audio_interruptions, low_power, thermal_max, in)

} // namespace ostrane
