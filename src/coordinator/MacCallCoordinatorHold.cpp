// Call control: holding a call.

#include "coordinator/MacCallCoordinator.h"

namespace ostrane {

QCoro::Task<bool> MacCallCoordinator::hold(QString callId)
{
    // Holding is not built yet: no call goes on hold, so nothing that needs the current call
    // held (placing or answering another call while one is active) goes ahead.
    Q_UNUSED(callId)
    co_return false;
}

} // namespace ostrane
