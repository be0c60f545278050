#pragma once

#include "foundation/json/JsonCodec.h"

namespace ostrane {

/// The server's status of one call; any other text fails the record that carries it.
enum class MobileCallStatus { preparing, dialing, ringing, active, ending, ended, failed };
OSTRANE_JSON_ENUM(MobileCallStatus, preparing, dialing, ringing, active, ending, ended, failed)

/// Ending, ended and failed.
inline bool isFinished(MobileCallStatus status)
{
    return status == MobileCallStatus::ending || status == MobileCallStatus::ended
        || status == MobileCallStatus::failed;
}

} // namespace ostrane
