#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>
#include <string>

namespace ostrane::SignalFrames {

/// A room has a handful of media sections; an index outside them would reach the connection as a
/// huge unsigned number.
inline constexpr int maxMediaSections = 16;

/// One remote ICE candidate of a trickle message.
struct TrickleCandidate {
    int mediaSection = 0;
    QString candidate;
    bool operator==(const TrickleCandidate &) const = default;
};

/// The candidate of a trickle message's init text (JSON with `candidate` and `sdpMLineIndex`);
/// none when it names no candidate or a media section outside 0…maxMediaSections. Pure.
std::optional<TrickleCandidate> trickleCandidate(const std::string &candidateInit);

/// The round trip a pong measures: from the ping's timestamp (`sent`, ms since the epoch) to
/// `now`; none for a timestamp from the future or from longer ago than `longestMs`. Pure.
std::optional<qint64> pongRoundTrip(qint64 sent, qint64 now, qint64 longestMs);

} // namespace ostrane::SignalFrames
