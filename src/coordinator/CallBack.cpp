/*
 * Starts an outgoing call, settling the name to show before the coordinator places it.
 */
#include "coordinator/CallBack.h"

#include "calling/model/CallParty.h"
#include "coordinator/MacCallCoordinator.h"
#include "foundation/core/Detach.h"

#include <QCoreApplication>

#include <QCoro/QCoroTask>

namespace ostrane {

void callBack(MacCallCoordinator *coordinator, const QString &number, const QString &name)
{
    if (!coordinator || number.isEmpty())
        return;
    std::optional<QString> shown = name.isEmpty() ? std::nullopt : std::optional(name);
    // The look-up may be unset, so it is tested before use; a number it doesn't know leaves the
    // given name in place.
    if (const auto &lookUp = coordinator->deviceName()) {
        if (std::optional<QString> known = lookUp(number))
            shown = std::move(known);
    }
    detach(coordinator->placeCall(number, CallParty::forNumber(number, shown)));
}

} // namespace ostrane
