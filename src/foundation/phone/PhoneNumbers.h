#pragma once

#include <QString>

#include <optional>

namespace ostrane {

/// The display form of a number: (AAA) PPP-LLLL for a North American number of 10 digits,
/// 1 and 10 digits, or +1 and 10 digits. Anything else comes back with blanks trimmed from
/// both ends (line breaks stay) and otherwise unchanged; absent gives the empty text.
/// Pure; any thread.
QString formatPhoneNumber(const std::optional<QString> &number);

/// Turns a typed number into E.164 ("+14805550123"): only digits, "+", blanks, parentheses,
/// hyphens and full stops are allowed; 10 digits get +1, 11 digits starting with 1 get +.
/// Throws ValidationError with the user's message when that cannot give a full international
/// number. Pure; any thread.
QString normalizedPhoneNumber(const QString &typed);

} // namespace ostrane
