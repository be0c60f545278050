#pragma once

#include "calling/audio/AudioDeviceKind.h"

#include <QString>

namespace ostrane::coordinator {

/// The fixed texts call control shows when it refuses to answer or place a call, and its
/// device notices.
namespace CallControlTexts {

QString microphoneDenied();
/// "Your call with <name> is still connecting."
QString stillConnecting(const QString &name);
QString answeredElsewhere();
QString callEnded();
QString updateRequired();
QString turnOnCallsFirst();
QString threeCalls();
/// The notice when the chosen microphone or speaker is not connected.
QString deviceMissing(AudioDeviceKind kind);

} // namespace CallControlTexts

} // namespace ostrane::coordinator
