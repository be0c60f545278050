/*
 * Turns the desktop's notification permission into the text, warning flag, identifier and button
 * of one card, with no state of its own.
 */
#include "phone/audio/NotificationCard.h"

namespace ostrane {

NotificationCard NotificationCard::forStatus(const std::optional<Notifier::Authorization> &status)
{
    const QString identifier = QStringLiteral("notificationsLine");
    using Authorization = Notifier::Authorization;
    // A status not read yet is treated as ephemeral, so both end at the "Checking…" card below,
    // without identifier or button.
    switch (status.value_or(Authorization::ephemeral)) {
    case Authorization::notDetermined:
        return {QStringLiteral("Not asked yet."), false, identifier, Button::allow};
    case Authorization::denied:
        return {QStringLiteral("Off. Allow them to see new texts while you're in another app."), true, identifier,
                Button::openSettings};
    case Authorization::authorized:
    case Authorization::provisional:
        return {QStringLiteral("On: a new text shows one while you're in another app."), false, identifier,
                Button::none};
    case Authorization::ephemeral:
        break;
    }
    return {QStringLiteral("Checking…"), false, QString(), Button::none};
}

} // namespace ostrane
