/*
 * Picks the label for a conference member, going from the most specific source to a fixed word.
 */
#include "calling/conference/ConferenceMember.h"

#include "foundation/phone/PhoneNumbers.h"

namespace ostrane {

QString ConferenceMember::displayName() const
{
    if (you)
        return QStringLiteral("You");
    if (name && !name->isEmpty())
        return *name;
    QString formatted = formatPhoneNumber(number);
    if (!formatted.isEmpty())
        return formatted;
    // Reached when formatting yields nothing.
    return number.value_or(QStringLiteral("Unknown"));
}

} // namespace ostrane
