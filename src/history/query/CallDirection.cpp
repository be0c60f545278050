/*
 * Lists the direction choices; a current `local` stays listed even with one extension, so the
 * selected filter does not vanish from its own list.
 */
#include "history/query/CallDirection.h"

namespace ostrane {

QList<CallDirection> callDirectionChoices(qsizetype extensionCount, std::optional<CallDirection> current)
{
    QList<CallDirection> choices{CallDirection::inbound, CallDirection::outbound};
    if (current == CallDirection::local || extensionCount > 1)
        choices.append(CallDirection::local);
    return choices;
}

} // namespace ostrane
