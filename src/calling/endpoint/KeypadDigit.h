#pragma once

#include <QString>

namespace ostrane {

/// The telephone-event code of one keypad key: "0"–"9" give 0–9, "*" 10 and "#" 11. Anything
/// else throws ValidationError "Use one keypad digit (0–9, * or #).".
int keypadDigitCode(const QString &key);

} // namespace ostrane
