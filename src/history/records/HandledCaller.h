#pragma once

#include "foundation/json/JsonCodec.h"

#include <QString>

namespace ostrane {

/// A caller marked handled: the number as marked and the server timestamp of the mark.
struct HandledCaller {
    QString number;
    QString handled_at;
    bool operator==(const HandledCaller &) const = default;
};
OSTRANE_JSON_RECORD(HandledCaller, number, handled_at)

} // namespace ostrane
