#pragma once

#include "calling/timing/SyncTimer.h"

#include <functional>
#include <memory>

namespace ostrane {

/// The main-thread timer service behind every retry, heartbeat, reconnect wait and refresh
/// schedule. The application hands its owners a MainScheduler; tests hand them a manual clock,
/// so backoff tables and heartbeats are checked without waiting.
///
/// Main thread only: timers are started, fire and are invalidated there. An action should hold
/// its owner weakly (QPointer) and do nothing when the owner is gone, because a timer whose
/// handle was dropped still fires.
class SyncScheduler
{
public:
    using Action = std::function<void()>;

    virtual ~SyncScheduler() = default;

    /// A one-shot timer: calls the action once, `seconds` after this call.
    virtual std::unique_ptr<SyncTimer> after(double seconds, Action action) = 0;
    /// A repeating timer: calls the action every `seconds`; the first call comes one interval
    /// after the start, not at once.
    virtual std::unique_ptr<SyncTimer> every(double seconds, Action action) = 0;
    /// Seconds on the clock the timers run on, from an origin of its own: deadlines that count
    /// from a start are waited for as what is left of them.
    virtual double now() const = 0;
};

} // namespace ostrane
