#pragma once

#include "foundation/json/JsonCodec.h"

#include <QString>

namespace ostrane {

/// The account resource itself: the company's name and time zone. Not compared.
struct TenantSettings {
    QString name;
    /// A time-zone database identifier. One the system does not know is no decoding error;
    /// readers then use the machine's own zone.
    QString timezone;
};
OSTRANE_JSON_RECORD(TenantSettings, name, timezone)

} // namespace ostrane
