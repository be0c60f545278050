#pragma once

#include "calling/endpoint/MobileCall.h"

#include <QList>

namespace ostrane {

/// The snapshot of every call of this endpoint the server still reports, inbound and outbound.
struct EndpointCalls {
    QUuid endpoint_id;
    QList<MobileCall> calls;

    bool operator==(const EndpointCalls &) const = default;
};
OSTRANE_JSON_RECORD(EndpointCalls, endpoint_id, calls)

} // namespace ostrane
