#pragma once

#include "foundation/json/JsonCodec.h"

namespace ostrane {

/// The limits the server sets on one outgoing fax; decoded only, never written.
struct FaxSendLimits {
    /// Most files one fax may carry.
    qint64 max_files = 0;
    /// Most bytes of all its files together.
    qint64 max_total_bytes = 0;
    /// Most pages of all its files together.
    qint64 max_total_pages = 0;
    bool operator==(const FaxSendLimits &) const = default;
};
OSTRANE_JSON_RECORD(FaxSendLimits, max_files, max_total_bytes, max_total_pages)

} // namespace ostrane
