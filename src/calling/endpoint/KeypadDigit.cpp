/*
 * Maps a single key to its code by its position in a string, and throws for other input.
 */
#include "calling/endpoint/KeypadDigit.h"

#include "foundation/core/Errors.h"

namespace ostrane {

int keypadDigitCode(const QString &key)
{
    static const QString keys = QStringLiteral("0123456789*#");
    // The size test keeps front() off an empty string.
    const qsizetype code = key.size() == 1 ? keys.indexOf(key.front()) : -1;
    if (code < 0)
        throw ValidationError(QStringLiteral("Use one keypad digit (0–9, * or #)."));
    return int(code);
}

} // namespace ostrane
