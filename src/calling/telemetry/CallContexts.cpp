/*
 * Passes each network or power report on to every call's context in the map.
 */
#include "calling/telemetry/CallContexts.h"

namespace ostrane {

void CallContexts::networkChanged(const std::optional<QString> &kind, double now)
{
    // Taken by reference, so that the stored context changes and not a copy.
    for (CallContext &context : contexts)
        context.networkChanged(kind, now);
}

void CallContexts::powerChanged(bool lowPowerMode, const std::optional<QString> &thermalState)
{
    for (CallContext &context : contexts)
        context.powerChanged(lowPowerMode, thermalState);
}

} // namespace ostrane
