#pragma once

#include "foundation/json/JsonCodec.h"

#include <QString>

#include <optional>

namespace ostrane {

/// One number whose calls and faxes the account hangs up; identified by `id`. Not compared.
struct BlockedNumber {
    QString id;
    QString phone_number;
    bool spam = false;
    /// A note for coworkers.
    std::optional<QString> note;
    QString created_at;
    std::optional<QString> created_by_name;
    /// How the block came about, as the server names it.
    std::optional<QString> source;
};
OSTRANE_JSON_RECORD(BlockedNumber, id, phone_number, spam, note, created_at, created_by_name, source)

} // namespace ostrane
