#include "history/numbers/NumberKey.h"

#include "foundation/core/TextCharacters.h"

#include <algorithm>

namespace ostrane {

QString numberKey(QStringView text)
{
    // Plain ASCII needs no segmenting: the dialer's match list keys every row it offers.
    if (std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 128; })) {
        QString digits;
        for (const QChar c : text) {
            if (c.isDigit())
                digits += c;
        }
        return digits.size() < 11 ? digits : digits.last(10);
    }
    QList<QStringView> numerals;
    for (const QStringView character : graphemes(text)) {
        if (isNumericCharacter(character))
            numerals.append(character);
    }
    QString key;
    for (qsizetype i = numerals.size() < 11 ? 0 : numerals.size() - 10; i < numerals.size(); ++i)
        key += numerals.at(i);
    return key;
}

} // namespace ostrane
