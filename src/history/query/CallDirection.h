#pragma once

#include "foundation/json/RawValues.h"

#include <QHashFunctions>
#include <QList>

#include <optional>

namespace ostrane {

/// The direction filter of the call history; raw values are the case names.
enum class CallDirection { inbound, outbound, local };
OSTRANE_JSON_ENUM(CallDirection, inbound, outbound, local)

inline size_t qHash(CallDirection direction, size_t seed = 0)
{
    return qHash(rawValue(direction), seed);
}

/// The choices of the direction filter: inbound and outbound, and local when the account has
/// more than one extension (`extensionCount`) or local is the current choice.
QList<CallDirection> callDirectionChoices(qsizetype extensionCount, std::optional<CallDirection> current);

} // namespace ostrane
