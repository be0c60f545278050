#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace ostrane::Dialer {

/// The facts of the call behind a recent row.
struct RecentFacts {
    /// As the server names it, or "local" / "outbound" for a call dialled from here.
    QString direction;
    /// The user placed the call.
    bool outgoing = false;
    /// An incoming call nobody answered.
    bool missed = false;
    std::optional<QDateTime> at;
    /// How many missed calls from this number still wait for a call back.
    int waiting = 0;
    bool operator==(const RecentFacts &) const = default;
};

} // namespace ostrane::Dialer
