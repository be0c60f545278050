#pragma once

#include "foundation/json/RawValues.h"

#include <QHashFunctions>

namespace ostrane {

/// The tabs of the call history; raw values are the case names (rawValue, fromRawValue,
/// allCases in this order).
enum class CallView { all, missed, voicemail, recorded, transcribed, callbacks, screened };
OSTRANE_JSON_ENUM(CallView, all, missed, voicemail, recorded, transcribed, callbacks, screened)

inline size_t qHash(CallView view, size_t seed = 0)
{
    return qHash(rawValue(view), seed);
}

} // namespace ostrane
