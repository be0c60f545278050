#pragma once

#include <QString>

/// How numbers look while they are typed and where they are stored. Pure; any thread.
namespace ostrane::Dialer {

/// The display form of a number being typed: "(480) 555", "+1 (480) 555-0123",
/// "1 (480) 555-0123"; any text with something other than ASCII digits after an optional
/// leading "+", another country's number, fewer than 6 characters or too many digits stays as
/// typed.
QString formatTyped(const QString &text);

/// "(480) 55" for 5 digits, "(480) 555-0" for 7; 3 digits or fewer stay as they are.
QString groupDigits(const QString &digits);

/// The display form of a stored number made only of digits, blanks, brackets, dots, "+" and
/// "-" (and not of another country); any other text comes back unchanged.
QString displayNumber(const QString &text);

} // namespace ostrane::Dialer
