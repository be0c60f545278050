#pragma once

#include "foundation/records/QuorvelUser.h"

#include <QUrl>

#include <optional>

namespace ostrane {

/// The address of the partner's web administration site for one signed-in user.
struct QuorvelWeb {
    /// "https://" + host + "/"
    QUrl home;

    /// None when the partner names no host, or when its `quorvel_host` is not a bare host
    /// name (a port, a path, a user part or anything else that changes the parsed host).
    /// Pure; any thread.
    static std::optional<QuorvelWeb> forUser(const QuorvelUser &user);

    bool operator==(const QuorvelWeb &) const = default;
};

} // namespace ostrane
