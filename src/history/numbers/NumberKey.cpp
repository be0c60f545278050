#include "history/numbers/NumberKey.h"

#include "foundation/core/TextCharacters.h"

namespace ostrane {

QString numberKey(QStringView text)
{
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
