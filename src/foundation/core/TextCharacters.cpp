/*
 * Splits text into grapheme clusters and classifies characters, with Qt finding boundaries and
 * letters and ICU supplying numeric properties. asciiDigits() feeds the clusters from graphemes()
 * through asciiDigit(), and trimmedBlanks() relies on isBlank().
 */
#include "foundation/core/TextCharacters.h"

#include <QTextBoundaryFinder>

#include <algorithm>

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
    // Later code points are ignored, so a digit with a combining mark is numeric here although
    // asciiDigit() refuses it.
    const char32_t codePoint = character.toUcs4().value(0);
    return u_getIntPropertyValue(UChar32(codePoint), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

bool hasLetter(QStringView text)
{
    // Decoded first because half of a surrogate pair is not a letter by itself.
    const QList<uint> codePoints = text.toUcs4();
    return std::any_of(codePoints.cbegin(), codePoints.cend(), [](uint c) { return QChar::isLetter(char32_t(c)); });
}

std::optional<char16_t> asciiDigit(QStringView character)
{
    const QList<uint> codePoints = character.toUcs4();
    if (codePoints.size() != 1 || u_charType(UChar32(codePoints.front())) != U_DECIMAL_DIGIT_NUMBER)
        return std::nullopt;
    const int value = u_charDigitValue(UChar32(codePoints.front()));
    if (value < 0 || value > 9)
        return std::nullopt;
    // U+0663 has the digit value 3, and u'0' + 3 is '3'.
    return char16_t(u'0' + value);
}

QString asciiDigits(QStringView text)
{
    QString digits;
    digits.reserve(text.size());
    // Most numbers are ASCII: read them without segmenting.
    if (std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 128; })) {
        for (const QChar c : text) {
            if (c >= u'0' && c <= u'9')
                digits += c;
        }
        return digits;
    }
    // A keycap emoji begins with an ASCII digit but spans several code points, so going by cluster
    // drops it whole.
    for (const QStringView character : graphemes(text)) {
        if (const std::optional<char16_t> digit = asciiDigit(character))
            digits += QChar(*digit);
    }
    return digits;
}

bool isASCIICharacter(QStringView character)
{
    // This pair is one cluster of two units, which the size test below would refuse.
    if (character == u"\r\n")
        return true;
    return character.size() == 1 && character.front().unicode() < 128;
}

bool isBlank(QChar c)
{
    // The tab is named because Unicode files it under controls, not space separators.
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

QStringView trimmedBlanks(QStringView text)
{
    // Only the view's ends move, so the result still points into the caller's text.
    while (!text.isEmpty() && isBlank(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && isBlank(text.back()))
        text.chop(1);
    return text;
}

} // namespace ostrane
