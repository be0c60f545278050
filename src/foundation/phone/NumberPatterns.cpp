/*
 * Tests a text by length, then against the extension pattern, and against the service pattern only
 * if that fails; both are function statics built on first use.
 */
#include "foundation/phone/NumberPatterns.h"

namespace ostrane {

const QRegularExpression &specialNumberPattern()
{
    static const QRegularExpression pattern(QStringLiteral("^(?:[2-9]11|933|988)$"));
    return pattern;
}

const QRegularExpression &extensionNumberPattern()
{
    // The option lets \d take decimal digits of other scripts too, some of which fill two UTF-16
    // units.
    static const QRegularExpression pattern(QStringLiteral(R"(^\d{2,5}$)"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

bool isExtensionOrSpecialNumber(QStringView number)
{
    // Five digits at most, each at most two UTF-16 units.
    if (number.size() > 10)
        return false;
    return extensionNumberPattern().match(number).hasMatch() || specialNumberPattern().match(number).hasMatch();
}

} // namespace ostrane
