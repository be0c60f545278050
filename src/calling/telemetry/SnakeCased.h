#pragma once

#include <QString>

#include <optional>

namespace ostrane {

/// A media error's name as the report's disconnect reason: roomDeleted gives room_deleted,
/// v2Name gives v2_name, "a - b" gives a_b; at most 64 characters, "unknown" when nothing is left.
QString snakeCased(const std::optional<QString> &name);

} // namespace ostrane
