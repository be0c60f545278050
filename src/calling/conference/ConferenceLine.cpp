/*
 * Builds the display sentences for a conference line from its stored fields.
 */
#include "calling/conference/ConferenceLine.h"

#include "foundation/phone/PhoneNumbers.h"

namespace ostrane {

QString ConferenceLine::dialInSentence(const BridgeNumber &bridge) const
{
    return QStringLiteral("Callers dial ") + formatPhoneNumber(bridge.number) + QStringLiteral(", then enter ")
        + extension + QStringLiteral(" and a PIN.");
}

QString ConferenceLine::menuKeysSentence(const MenuKey &menuKey)
{
    // Only an absent key selects the other wording; an empty string still counts as a key.
    if (menuKey.key)
        return menuKey.menu_name + QStringLiteral(", key ") + *menuKey.key;
    return menuKey.menu_name + QStringLiteral(", if nothing is pressed");
}

} // namespace ostrane
