#pragma once

#include "foundation/json/JsonCodec.h"

#include <QString>

namespace ostrane {

/// One of the company's conference rooms.
struct CompanyRoom {
    QString id;
    QString name;
    QString number;

    bool operator==(const CompanyRoom &) const = default;
};
OSTRANE_JSON_RECORD(CompanyRoom, id, name, number)

} // namespace ostrane
