/*
 * Turns digits into North American groupings, both for a number being typed and for a stored one.
 * A stored number is first stripped to its digits and "+", then takes the same path as typed text,
 * so both look alike.
 */
#include "dialer/text/TypedNumbers.h"

#include "foundation/core/TextCharacters.h"

#include <algorithm>

namespace ostrane::Dialer {

namespace {

bool isTypedDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

} // namespace

QString formatTyped(const QString &text)
{
    const QStringView body = text.startsWith(u'+') ? QStringView(text).sliced(1) : QStringView(text);
    if (body.isEmpty() || !std::all_of(body.begin(), body.end(), isTypedDigit))
        return text;
    const qsizetype length = text.size();
    if (text.startsWith(u"+1") && length > 2 && length <= 12)
        return u"+1 "_qs + groupDigits(text.sliced(2));
    // A bare "+1" also ends here, unchanged.
    if (text.startsWith(u'+') || length < 6)
        return text;
    // The grouping has room for ten digits: "4805550123" gives "(480) 555-0123", an eleventh
    // leaves the text plain.
    if (!text.startsWith(u'1'))
        return length < 11 ? groupDigits(text) : text;
    return length > 11 ? text : u"1 "_qs + groupDigits(text.sliced(1));
}

QString groupDigits(const QString &digits)
{
    const qsizetype n = digits.size();
    if (n <= 3)
        return digits;
    if (n <= 6)
        return u'(' + digits.first(3) + u") "_qs + digits.sliced(3);
    return u'(' + digits.first(3) + u") "_qs + digits.sliced(3, 3) + u'-' + digits.sliced(6);
}

QString displayNumber(const QString &text)
{
    static const QString allowed = QStringLiteral("0123456789 ().+-");
    if (!std::all_of(text.cbegin(), text.cend(), [](QChar c) { return allowed.contains(c); }))
        return text;
    if (text.startsWith(u'+') && !text.startsWith(u"+1"))
        return text;
    // Old punctuation has to go first, since formatTyped leaves text holding it unchanged:
    // "480.555.0123" becomes "4805550123", then "(480) 555-0123".
    QString kept;
    for (const QChar c : text) {
        if (isTypedDigit(c) || c == u'+')
            kept += c;
    }
    return formatTyped(kept);
}

} // namespace ostrane::Dialer
