#pragma once

#include "foundation/json/JsonCodec.h"
#include "foundation/json/UuidCodec.h"

#include <QString>
#include <QUuid>

namespace ostrane {

/// The answer to this computer's registration (POST calling/endpoints). `credential` is the
/// endpoint's bearer secret: it goes only into the calling-device keychain item and the
/// Authorization header of the endpoint's own requests, never into a log.
struct MobileDeviceRegistration {
    QUuid id;
    QString credential;
    QString expires_at;
    /// The signed-in session's expiry as the server extends it with the registration.
    QString quorvel_expires_at;
    QString line_id;

    bool operator==(const MobileDeviceRegistration &) const = default;
};
OSTRANE_JSON_RECORD(MobileDeviceRegistration, id, credential, expires_at, quorvel_expires_at, line_id)

} // namespace ostrane
