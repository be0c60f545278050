#pragma once

#include "foundation/records/SessionRecord.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace ostrane {

/// How the call coordinator takes part in session changes. It installs the three when it binds
/// to the session; each holds the coordinator weakly and does nothing once it is gone. The
/// session only calls them, on the main thread.
struct SessionHooks {
    /// Before every sign-in and sign-out: turn calling off for this computer. A failure aborts
    /// that sign-in or sign-out with the same error.
    std::function<QCoro::Task<>()> beforeSessionEnds;
    /// First thing in every end of the session: forget this computer's calling registration.
    /// Must not suspend.
    std::function<void()> sessionInvalidated;
    /// At restore: a later expiry of the same session that the calling registration carries
    /// (a server date text), or none. Must not suspend.
    std::function<std::optional<QString>(const SessionRecord &)> mobileExpiry;
};

} // namespace ostrane
