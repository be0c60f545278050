/*
 * Reduces a written number to its digits, keeping the last ten when there are eleven or more:
 * "+14805550123" becomes "4805550123".
 */
#include "history/numbers/NumberKey.h"

#include "foundation/core/TextCharacters.h"

namespace ostrane {

QString numberKey(QStringView text)
{
    const QString digits = asciiDigits(text);
    return digits.size() < 11 ? digits : digits.last(10);
}

} // namespace ostrane
