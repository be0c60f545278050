#include "coordinator/MacCallCoordinator.h"

namespace ostrane {

QCoro::Task<CallingDeviceRecord> MacCallCoordinator::recoverDevice()
{
    // Registering again is not built yet: a refused credential stays refused.
    throw ValidationError(QStringLiteral("This Mac could not be registered again."));
    co_return CallingDeviceRecord();
}

} // namespace ostrane
