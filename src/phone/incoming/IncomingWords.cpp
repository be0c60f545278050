/*
 * Chooses the fixed words of an incoming panel from the call's phase and numbers, keeping no
 * state.
 */
#include "phone/incoming/IncomingWords.h"

namespace ostrane::IncomingWords {

QString phaseTitle(CallBarWords::IncomingPhase phase)
{
    switch (phase) {
    case CallBarWords::IncomingPhase::connectingElsewhere:
        return QStringLiteral("Connecting on another device");
    case CallBarWords::IncomingPhase::answeredElsewhere:
        return QStringLiteral("Answered elsewhere");
    case CallBarWords::IncomingPhase::ended:
        return QStringLiteral("Call ended");
    // Ringing leaves the switch for the shared return, which also covers a value outside the enum.
    case CallBarWords::IncomingPhase::ringing:
        break;
    }
    return QStringLiteral("Incoming call");
}

std::optional<QString> calling(const std::optional<QString> &dialed, const std::optional<QString> &lineNumber)
{
    if (!lineNumber)
        return std::nullopt;
    // With line number "204" and nothing dialled this gives "Calling Ext 204".
    return QStringLiteral("Calling ") + (dialed ? *dialed : QStringLiteral("Ext ") + *lineNumber);
}

} // namespace ostrane::IncomingWords
