/*
 * Decides what to call the other side of a call from a name and a number, either of which may be
 * blank. callerLabel relies on isPlaceholderName to reject names that add nothing and then falls
 * back to the number; initials works on a name alone.
 */
#include "dialer/entries/CallerNames.h"

#include "foundation/core/TextCharacters.h"
#include "foundation/phone/NumberPatterns.h"
#include "foundation/phone/PhoneNumbers.h"

#include <QRegularExpression>

#include <algorithm>

namespace ostrane::Dialer {

namespace {

// A user-perceived character may span several code units, so taking the first QChar could split
// it. An empty word gives an empty string.
QString firstCharacter(QStringView word)
{
    return graphemes(word).value(0).toString();
}

} // namespace

bool isPlaceholderName(const std::optional<QString> &name, const std::optional<QString> &number)
{
    const QStringView trimmedName = name ? trimmedBlanks(*name) : QStringView();
    if (trimmedName.isEmpty())
        return true;
    if (!number)
        return false;
    const QString trimmedNumber = trimmedBlanks(*number).toString();
    if (trimmedNumber.isEmpty())
        return false;
    if (trimmedName == trimmedNumber)
        return true;
    // The number is escaped because a plus sign would otherwise act as a regex operator. Blanks
    // are optional and the end is anchored: for 204, EXT204 matches and Extension 2045 does not.
    const QRegularExpression placeholder(
        uR"(^(extension|ext\.?|mailbox)\s*)"_qs + QRegularExpression::escape(trimmedNumber) + u'$',
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    return placeholder.match(trimmedName).hasMatch();
}

QString callerLabel(const RecentCall &call)
{
    QString name = trimmedBlanks(call.name).toString();
    if (hasLetter(name) && !isPlaceholderName(name, call.number))
        return name;
    const QString number = trimmedBlanks(call.number).toString();
    if (extensionNumberPattern().match(number).hasMatch())
        return u"Ext "_qs + number;
    return formatPhoneNumber(number);
}

QString initials(const QString &name)
{
    static const QRegularExpression whiteSpace(QStringLiteral(R"(\s+)"),
                                               QRegularExpression::UseUnicodePropertiesOption);
    // Empty parts are skipped, so Mary Ann Lee gives ML, Cher gives C and a blank name gives
    // nothing.
    const QStringList words = name.split(whiteSpace, Qt::SkipEmptyParts);
    if (words.isEmpty())
        return {};
    QString out = firstCharacter(words.first());
    if (words.size() > 1)
        out += firstCharacter(words.last());
    return out.toUpper();
}

} // namespace ostrane::Dialer
