#pragma once

#include "calling/audio/AudioDeviceKind.h"

#include <QString>

namespace ostrane::coordinator {

/// The fixed texts call control shows when it refuses to answer or place a call, when an
/// action on a live call fails, and its device notices.
namespace CallControlWords {

QString microphoneDenied();
/// "Your call with <name> is still connecting."
QString stillConnecting(const QString &name);
QString answeredElsewhere();
QString callEnded();
QString updateRequired();
QString turnOnCallsFirst();
QString threeCalls();
/// The failures of the actions on live calls.
QString conferenceFailed();
QString mergeFailed();
/// A room or member action that failed without the server's word.
QString actionFailed();
/// "Ann was removed."
QString memberRemoved(const QString &name);
/// "Couldn’t take Ann."
QString takeFailed(const QString &label);
/// "Couldn’t take the callback to Ann."
QString callbackFailed(const QString &label);
/// "Couldn’t listen to Ann."
QString listenFailed(const QString &label);
/// "Couldn’t switch to Whisper."
QString listenModeFailed(const QString &modeLabel);
/// The notice when the chosen microphone or speaker is not connected.
QString deviceMissing(AudioDeviceKind kind);

} // namespace CallControlWords

} // namespace ostrane::coordinator
