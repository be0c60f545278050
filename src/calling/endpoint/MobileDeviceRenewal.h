#pragma once

#include "foundation/json/JsonCodec.h"

#include <QString>

namespace ostrane {

/// The answer to a renewal of this computer's registration (POST calling/endpoint/renew).
struct MobileDeviceRenewal {
    QString expires_at;
    QString quorvel_expires_at;

    bool operator==(const MobileDeviceRenewal &) const = default;
};
OSTRANE_JSON_RECORD(MobileDeviceRenewal, expires_at, quorvel_expires_at)

} // namespace ostrane
