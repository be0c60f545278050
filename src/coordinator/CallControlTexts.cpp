/*
 * Holds the sentences shown for call problems, one function each, so that callers share the same
 * wording. They keep no state and build a new string on each call.
 */
#include "coordinator/CallControlTexts.h"

namespace ostrane::coordinator::CallControlTexts {

QString microphoneDenied()
{
    return QStringLiteral("The Mac app can't use your microphone. Allow it in System Settings › Privacy & Security › "
                          "Microphone, then try again.");
}

// `name` goes in as it is, so an empty one leaves a gap in the sentence.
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
    return QStringLiteral("Turn on calls from this Mac first.");
}

QString threeCalls()
{
    return QStringLiteral("You have three calls. End one first.");
}

QString deviceMissing(AudioDeviceKind kind)
{
    // Any kind other than input gets the speaker sentence, so a new kind would need its own branch
    // here.
    return kind == AudioDeviceKind::input
        ? QStringLiteral("Your chosen microphone isn't connected, so this call uses the system default.")
        : QStringLiteral("Your chosen speaker isn't connected, so this call plays on the system default.");
}

} // namespace ostrane::coordinator::CallControlTexts
