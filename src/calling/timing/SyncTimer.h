#pragma once

namespace ostrane {

/// The handle of one timer started by a SyncScheduler.
///
/// Releasing the handle does not stop the timer: the scheduler keeps it running until it fires
/// (one-shot) or until invalidate(). Owners therefore invalidate a timer before they drop or
/// replace its handle, except for a one-shot timer that has already fired.
class SyncTimer
{
public:
    virtual ~SyncTimer() = default;

    /// Stops the timer; its action is not called again. Does nothing on a timer that has
    /// already fired (one-shot) or been invalidated.
    virtual void invalidate() = 0;
};

} // namespace ostrane
