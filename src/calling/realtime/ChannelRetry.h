#pragma once

#include <QString>

#include <optional>

namespace ostrane {

class RealtimeSession;

/// What follows a failed session of a realtime channel that its owner keeps open: another
/// session after a wait that grows with the failures since the last attachment, or none ever
/// when the service was refused for good (its identity could not be verified: every later
/// attempt would meet the same certificate). The one rule for both owners of a channel.
struct ChannelRetry {
    /// Set when the owner stops for good: why, as people read it.
    std::optional<QString> refusal;
    /// Otherwise the seconds before the next session.
    double wait = 0;

    /// After `session` failed, `losses` failures since the last attachment before it.
    static ChannelRetry after(const RealtimeSession *session, int losses);
    /// The waits between attempts: 1, 2, 4, 8, 15 and 30 seconds, the last for every later one.
    static double waitAfter(int failures);
};

} // namespace ostrane
