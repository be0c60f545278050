/*
 * Builds the lines shown for a party, preferring the name when it says more than the number.
 */
#include "calling/model/CallParty.h"

#include "foundation/phone/PhoneNumbers.h"

namespace ostrane {

CallParty CallParty::forNumber(const std::optional<QString> &number, const std::optional<QString> &name)
{
    const QString formatted = formatPhoneNumber(number);
    // Comparing both spellings avoids showing the same number twice.
    if (!name || name->isEmpty() || *name == formatted || (number && *name == *number))
        return CallParty{formatted, std::nullopt, std::nullopt};
    return CallParty{*name, formatted, std::nullopt};
}

} // namespace ostrane
