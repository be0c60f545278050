#pragma once

#include "calling/telemetry/CallContext.h"

namespace ostrane {

/// The coordinator's call contexts, one per call id (the call's upper-case UUID text).
/// Network and power reports apply to every call at once.
struct CallContexts {
    void networkChanged(const std::optional<QString> &kind, double now);
    void powerChanged(bool lowPowerMode, const std::optional<QString> &thermalState);

    QMap<QString, CallContext> contexts;
};

} // namespace ostrane
