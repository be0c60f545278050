#pragma once

#include <QString>

#include <optional>

namespace ostrane {

/// The international form under which numbers of different sources are compared: the text's
/// ASCII digits and "+" signs in their international form ("+1" before ten digits, "+" before
/// eleven that start with 1), or none when that is no full international number. Pure.
std::optional<QString> phoneNumberKey(const QString &text);

} // namespace ostrane
