/*
 * Decides by ordered checks how long a finished call stays listed, the first match winning.
 */
#include "coordinator/CallDismissal.h"

namespace ostrane::coordinator::CallDismissal {

std::optional<double> delay(const CallEntry &entry, bool parked)
{
    const CallState::Finish *finish = entry.state.as<CallState::Ending>();
    if (!finish)
        finish = entry.state.as<CallState::Ended>();
    if (!finish || entry.state.outgoingUnanswered(false))
        return std::nullopt;
    // Tested before parked: a call that was both held and parked gives 0, not 2.
    if (finish->held)
        return 0.0;
    if (parked)
        return 2.0;
    return finish->transferred ? 0.0 : 2.0;
}

} // namespace ostrane::coordinator::CallDismissal
