/*
 * Turns phone numbers into a display form, which falls back to the trimmed input, and into a
 * strict international form, which throws when the input does not fit. Both split the text into
 * graphemes first, so a character of several UTF-16 units is judged as one.
 */
#include "foundation/phone/PhoneNumbers.h"

#include "foundation/core/Errors.h"
#include "foundation/core/TextCharacters.h"

#include <QList>
#include <QStringView>

#include <algorithm>

namespace ostrane {

namespace {

// Positions count graphemes, not UTF-16 units, and from + count must stay within the list.
QString joined(const QList<QStringView> &characters, qsizetype from, qsizetype count)
{
    QString out;
    for (qsizetype i = from; i < from + count; ++i)
        out += characters.at(i);
    return out;
}

/// ^\+[1-9][0-9]{7,14}$ over the whole text.
bool isFullInternationalNumber(QStringView number)
{
    // The size test comes first, so front() and at(1) are not reached on an empty or one-character
    // text.
    if (number.size() < 9 || number.size() > 16 || number.front() != u'+' || number.at(1) == u'0')
        return false;
    const QStringView digits = number.sliced(1);
    return std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

} // namespace

QString formatPhoneNumber(const std::optional<QString> &number)
{
    if (!number)
        return {};
    const QStringView trimmed = trimmedBlanks(*number);
    QList<QStringView> digits = graphemes(trimmed);
    if (!digits.isEmpty() && digits.front() == u"+") {
        // Twelve graphemes are the plus, the country code 1 and ten digits; removing the plus
        // leaves the eleven-digit case below.
        if (digits.size() != 12 || digits.at(1) != u"1")
            return trimmed.toString();
        digits.removeFirst();
    }
    if (digits.isEmpty() || !std::all_of(digits.cbegin(), digits.cend(), isNumericCharacter))
        return trimmed.toString();
    // Where the area code starts: 14805550123 skips its leading 1 and gives (480) 555-0123.
    qsizetype national = 0;
    if (digits.size() == 11 && digits.front() == u"1")
        national = 1;
    else if (digits.size() != 10)
        return trimmed.toString();
    return u"("_qs + joined(digits, national, 3) + u") "_qs + joined(digits, national + 3, 3) + u"-"_qs
        + joined(digits, national + 6, 4);
}

QString normalizedPhoneNumber(const QString &typed)
{
    static const QString allowed = u"0123456789+ ()-."_qs;
    static const QString separators = u" ()-."_qs;
    const QString trimmed = typed.trimmed(); // blanks and line breaks alike
    QString number;
    for (const QStringView character : graphemes(trimmed)) {
        if (character.size() != 1 || !allowed.contains(character.front()))
            throw ValidationError(u"Use a phone number, including its country code."_qs);
        if (!separators.contains(character.front()))
            number += character;
    }
    // Other lengths go on unchanged and fail the check below, which needs the plus.
    if (!number.startsWith(u'+')) {
        if (number.size() == 10)
            number.prepend(u"+1");
        else if (number.size() == 11 && number.startsWith(u'1'))
            number.prepend(u'+');
    }
    if (!isFullInternationalNumber(number))
        throw ValidationError(u"Enter a full phone number, such as +1 480 555 0123."_qs);
    return number;
}

} // namespace ostrane
