/*
 * Judges expiry by expires_at alone; quorvel_expires_at plays no part in it.
 */
#include "calling/device/CallingDeviceRecord.h"

#include "foundation/dates/QuorvelDate.h"

namespace ostrane {

bool CallingDeviceRecord::isExpired(const QDateTime &now) const
{
    return QuorvelDate::hasPassed(expires_at, now);
}

} // namespace ostrane
