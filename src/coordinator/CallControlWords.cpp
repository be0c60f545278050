/*
 * Builds the finished sentences call control puts on screen for refusals, failed actions and
 * device notices. The functions keep no state and may be called in any order. Wording that differs
 * by platform comes from PlatformWords, while names and labels are inserted exactly as the caller
 * passes them, with no trimming and no fallback for an empty one.
 */
#include "coordinator/CallControlWords.h"

#include "foundation/core/PlatformWords.h"

namespace ostrane::coordinator::CallControlWords {

QString microphoneDenied()
{
    return PlatformWords::microphoneRefused();
}

QString stillConnecting(const QString &name)
{
    return QStringLiteral("Your call with ") + name + QStringLiteral(" is still connecting.");
}

QString answeredElsewhere()
{
    return QStringLiteral("This call was answered on another device.");
}

QString callEnded()
{
    return QStringLiteral("This call has ended.");
}

QString updateRequired()
{
    return QStringLiteral("Update Ostrane to make calls.");
}

QString turnOnCallsFirst()
{
    return QStringLiteral("Turn on calls from ") + PlatformWords::thisComputer() + QStringLiteral(" first.");
}

QString threeCalls()
{
    return QStringLiteral("You have three calls. End one first.");
}

QString deviceMissing(AudioDeviceKind kind)
{
    // Every kind other than input gets the speaker sentence, so a kind added to AudioDeviceKind
    // would be worded as a speaker until it has its own branch.
    return kind == AudioDeviceKind::input
        ? QStringLiteral("Your chosen microphone isn't connected, so this call uses the system default.")
        : QStringLiteral("Your chosen speaker isn't connected, so this call plays on the system default.");
}

QString conferenceFailed()
{
    return QStringLiteral("The conference call didn't start. Try again.");
}

QString mergeFailed()
{
    return QStringLiteral("The merge didn't go through.");
}

QString actionFailed()
{
    return QStringLiteral("That didn't work. Try again.");
}

QString memberRemoved(const QString &name)
{
    return name + QStringLiteral(" was removed.");
}

QString takeFailed(const QString &label)
{
    // The full stop is added here, so the label must come without one: "Ann" gives "Couldn’t take
    // Ann.", and the next three texts work alike.
    return QStringLiteral("Couldn’t take ") + label + u'.';
}

QString callbackFailed(const QString &label)
{
    return QStringLiteral("Couldn’t take the callback to ") + label + u'.';
}

QString listenFailed(const QString &label)
{
    return QStringLiteral("Couldn’t listen to ") + label + u'.';
}

QString listenModeFailed(const QString &modeLabel)
{
    return QStringLiteral("Couldn’t switch to ") + modeLabel + u'.';
}

} // namespace ostrane::coordinator::CallControlWords
