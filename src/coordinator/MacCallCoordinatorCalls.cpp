#include "coordinator/MacCallCoordinator.h"

#include "calling/telemetry/CallClock.h"

namespace ostrane {

void MacCallCoordinator::noteNetwork(const std::optional<QString> &kind)
{
    m_contexts.networkChanged(kind, CallClock::now());
}

void MacCallCoordinator::notePower()
{
    const auto level = m_powerState->thermalLevel();
    m_contexts.powerChanged(m_powerState->lowPowerMode(), level ? CallContext::thermalName(*level) : std::nullopt);
}

} // namespace ostrane
