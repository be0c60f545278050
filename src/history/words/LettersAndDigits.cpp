/*
 * Filters by whole code points, not UTF-16 units, so a letter stored as a surrogate pair is judged
 * and kept as one.
 */
#include "history/words/LettersAndDigits.h"

#include <QList>

namespace ostrane {

QString lettersAndDigits(const QString &text)
{
    QList<char32_t> kept;
    for (const uint scalar : text.toUcs4()) {
        const auto c = char32_t(scalar);
        if (QChar::isLetter(c) || QChar::category(c) == QChar::Number_DecimalDigit)
            kept.append(c);
    }
    return QString::fromUcs4(kept.constData(), kept.size());
}

} // namespace ostrane
