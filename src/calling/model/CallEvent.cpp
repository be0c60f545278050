/*
 * Reads the id through the ForCall base of whichever payload is held, so a further payload derived
 * from ForCall needs no change here.
 */
#include "calling/model/CallEvent.h"

namespace ostrane {

std::optional<QString> CallEvent::callId() const
{
    if (const auto *forCall = std::visit(
            [](const auto &event) -> const ForCall * {
                if constexpr (std::is_base_of_v<ForCall, std::decay_t<decltype(event)>>)
                    return &event;
                else
                    return nullptr;
            },
            m_value))
        return forCall->callId;
    return std::nullopt;
}

} // namespace ostrane
