#pragma once

#include "calling/timing/SyncScheduler.h"

namespace ostrane {

/// SyncScheduler on the main event loop: each timer is a precise QTimer (no coarse slack)
/// owned by the application object, so it keeps running when its handle is released, and is
/// deleted once it has fired (one-shot) or been invalidated. Holds no state of its own; each
/// owner gets its own instance.
class MainScheduler : public SyncScheduler
{
public:
    std::unique_ptr<SyncTimer> after(double seconds, Action action) override;
    std::unique_ptr<SyncTimer> every(double seconds, Action action) override;
    /// The call clock: monotonic, and counting while the machine sleeps.
    double now() const override;

private:
    static std::unique_ptr<SyncTimer> start(double seconds, bool repeating, Action action);
};

} // namespace ostrane
