#include "dialer/text/DialText.h"

#include "foundation/core/TextCharacters.h"
#include "foundation/phone/NumberKey.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>

namespace ostrane::Dialer {

namespace {

bool isASCIILetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

/// Keeps digits (as ASCII digits), "*", "#", "+" (and ASCII letters when `letters`), drops every
/// "+" but a leading one and cuts to 32 characters; `cut`, when given, says whether it had to.
QString dialable(QStringView text, bool letters, bool *cut = nullptr)
{
    QString kept;
    for (const QStringView character : graphemes(text)) {
        // A decimal digit of any script is the digit it stands for.
        if (const std::optional<char16_t> digit = asciiDigit(character)) {
            kept += QChar(*digit);
            continue;
        }
        if (!isASCIICharacter(character) || character.size() != 1)
            continue;
        const QChar c = character.front();
        if (c == u'*' || c == u'#' || c == u'+' || (letters && isASCIILetter(c)))
            kept += c;
    }
    const bool leadingPlus = kept.startsWith(u'+');
    kept.remove(u'+');
    if (cut)
        *cut = kept.size() > maxDialed;
    kept.truncate(maxDialed);
    if (leadingPlus)
        kept.prepend(u'+');
    return kept;
}

const QHash<QChar, QChar> &keypadMap()
{
    static const QHash<QChar, QChar> map = [] {
        QHash<QChar, QChar> out;
        for (qsizetype group = 0; group < qsizetype(keypadLetters.size()); ++group) {
            for (const char16_t letter : keypadLetters[size_t(group)])
                out.insert(QChar(letter), QChar(char16_t(u'2' + group)));
        }
        return out;
    }();
    return map;
}

} // namespace

SplitNumber splitExtension(const QString &text)
{
    static const QRegularExpression suffix(QStringLiteral(R"([\s,;]*(?:ext\.?|extension|x)\s*(\d{1,6})\s*$)"),
                                           QRegularExpression::CaseInsensitiveOption
                                               | QRegularExpression::UseUnicodePropertiesOption);
    QStringView number = text;
    std::optional<QString> extension;
    const QRegularExpressionMatch match = suffix.match(text);
    if (match.hasMatch()) {
        const QStringView before = QStringView(text).first(match.capturedStart());
        if (digitCount(before) >= 10) {
            number = before;
            extension = asciiDigits(match.capturedView(1));
        }
    }
    SplitNumber split{.extension = extension};
    split.number = dialable(number, digitCount(number) <= 9, &split.cut);
    return split;
}

QString extensionTail(const QString &text)
{
    // A whole extension suffix, or its start: blanks and separators, then "x", "ext.",
    // "extension" or the first letters of one of them, then up to 6 digits once the marker is
    // whole. The runs never give back what they took (none can be the start of the next), so a
    // long run of blanks costs one pass, not one per character.
    static const QRegularExpression tail(
        QStringLiteral(
            R"([\s,;]*+(?:(?:ext\.?|extension|x)\s*+\d{0,6}+\s*+|e(?:x(?:t(?:e(?:n(?:s(?:i(?:o)?)?)?)?)?)?)?\s*+)?$)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    const QRegularExpressionMatch match = tail.match(text);
    const QStringView found = match.capturedView();
    // Ten digits of the number it follows are dialled (a numeral that is no digit, such as "½",
    // counts for a split but is not kept), so the number shown before it still splits it off.
    if (found.isEmpty() || digitCount(dialable(QStringView(text).first(match.capturedStart()), false)) < 10)
        return {};
    return found.toString();
}

QString dialString(const QString &text)
{
    return dialable(text, false);
}

std::optional<QString> northAmericanE164(const QString &text)
{
    QString digits;
    for (const QStringView character : graphemes(text)) {
        if (!isNumericCharacter(character))
            continue;
        // A fraction or a Roman numeral makes the text no phone number.
        const std::optional<char16_t> digit = asciiDigit(character);
        if (!digit)
            return std::nullopt;
        digits += QChar(*digit);
    }
    if (digits.size() == 11 && digits.startsWith(u'1'))
        digits.remove(0, 1);
    if (digits.size() != 10 || digits.front() < u'2' || digits.front() > u'9')
        return std::nullopt;
    return u"+1"_qs + digits;
}

QString keypadDigits(const QString &text)
{
    const QHash<QChar, QChar> &map = keypadMap();
    QString out;
    out.reserve(text.size());
    for (const QStringView character : graphemes(text)) {
        const QString lower = character.toString().toLower();
        const auto digit = lower.size() == 1 ? map.constFind(lower.front()) : map.cend();
        if (digit != map.cend())
            out += *digit;
        else
            out += character;
    }
    return out;
}

bool isAllLetters(QStringView text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), isASCIILetter);
}

qsizetype digitCount(QStringView text)
{
    const QList<QStringView> characters = graphemes(text);
    return std::count_if(characters.cbegin(), characters.cend(), isNumericCharacter);
}

QString lastCharacters(qsizetype count, QStringView text)
{
    const QList<QStringView> characters = graphemes(text);
    if (count >= characters.size())
        return text.toString();
    if (count <= 0)
        return {};
    const QStringView first = characters.at(characters.size() - count);
    return text.sliced(first.data() - text.data()).toString();
}

QString lastTenDigits(QStringView text)
{
    // The last ten of eleven or more numerals, all of fewer: exactly the number key.
    return numberKey(text);
}

std::optional<QString> dialableText(const QString &text)
{
    static const QRegularExpression phoneNumber(
        QRegularExpression::anchoredPattern(QStringLiteral(R"(\+?[0-9(][0-9 ().\-]*(?:\s*(?:x|ext\.?)\s*[0-9]+)?)")),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    const QString trimmed = text.trimmed();
    if (graphemes(trimmed).size() > maxDialed || !phoneNumber.match(trimmed).hasMatch())
        return std::nullopt;
    if (digitCount(trimmed) <= 2)
        return std::nullopt;
    return trimmed;
}

} // namespace ostrane::Dialer
