#pragma once

#include <QString>

#include <functional>

namespace ostrane {

/// How a RealtimeConnection reaches the service and how long it waits. The defaults are the
/// service's own; tests point it at the loopback stand-in.
struct RealtimeClientOptions {
    /// The service's production endpoint; the bundle key OstraneRealtimeHost overrides it.
    static constexpr QStringView defaultHost = u"main.realtime.ably.net";

    QString host = defaultHost.toString();
    int port = 443;
    bool tls = true;
    /// Whether the service sends this connection's own messages back to it.
    bool echoMessages = true;

    // Milliseconds.
    int disconnectedRetryTimeout = 15000;
    int suspendedRetryTimeout = 30000;
    /// Until the service names its own in CONNECTED.
    int connectionStateTtl = 120000;
    /// Connecting, a token request, an attach and a close each wait at most this long.
    int realtimeRequestTimeout = 10000;
    int channelRetryTimeout = 15000;
    /// Reconnecting at once after a lost transport waits at least this long after the last attempt.
    int minimumReconnectInterval = 1000;

    /// The random factor of each retry delay, in [0.8, 1]; tests fix it.
    std::function<double()> jitter;

    /// Delay before retry `attempt` (1, 2, …) of a wait that starts at `initial` ms: it grows by a
    /// third per attempt up to twice the initial wait, times the random factor.
    int retryDelay(int initial, int attempt) const;
};

} // namespace ostrane
