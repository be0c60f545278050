/*
 * Reduces a number as written to one comparable key, so that different spellings of it meet.
 */
#include "contacts/device/PhoneNumberKey.h"

#include "foundation/core/Errors.h"
#include "foundation/phone/PhoneNumbers.h"

#include <QRegularExpression>

namespace ostrane {

std::optional<QString> phoneNumberKey(const QString &text)
{
    QString kept;
    for (const QChar c : text) {
        if ((c >= u'0' && c <= u'9') || c == u'+')
            kept.append(c);
    }
    try {
        const QString key = normalizedPhoneNumber(kept);
        // A plus, a nonzero digit and 7 to 14 more: +14805550123 passes, a bare 911 does not.
        static const QRegularExpression international(QStringLiteral("^\\+[1-9][0-9]{7,14}$"));
        if (international.match(key).hasMatch())
            return key;
    } catch (const ValidationError &) {
    }
    return std::nullopt;
}

} // namespace ostrane
