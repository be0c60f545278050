#pragma once

#include "calling/media/AudioRoute.h"

namespace ostrane::test {

/// The app's own capture and playback elements on the sound server at `address` (as libpulse
/// takes it: a test's own server), opening its default devices.
inline AudioRoute appRouteOn(const QString &address)
{
    AudioRoute route;
    const QString at = QStringLiteral(" server=\"%1\"").arg(address);
    route.captureElement += at;
    route.playbackElement += at;
    return route;
}

} // namespace ostrane::test
