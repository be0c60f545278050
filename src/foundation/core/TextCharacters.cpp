#include "foundation/core/TextCharacters.h"

#include <QTextBoundaryFinder>

#include <unicode/uchar.h>

namespace ostrane {

QList<QStringView> graphemes(QStringView text)
{
    QList<QStringView> out;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), int(text.size()));
    qsizetype start = 0;
    while (true) {
        const qsizetype end = finder.toNextBoundary();
        if (end < 0)
            break;
        if (end > start)
            out.append(text.sliced(start, end - start));
        start = end;
    }
    return out;
}

bool isNumericCharacter(QStringView character)
{
    if (character.isEmpty())
        return false;
    const char32_t codePoint = character.toUcs4().value(0);
    return u_getIntPropertyValue(UChar32(codePoint), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

bool isASCIICharacter(QStringView character)
{
    if (character == u"\r\n")
        return true;
    return character.size() == 1 && character.front().unicode() < 128;
}

bool isBlank(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

QStringView trimmedBlanks(QStringView text)
{
    while (!text.isEmpty() && isBlank(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && isBlank(text.back()))
        text.chop(1);
    return text;
}

} // namespace ostrane
