#pragma once

#include "calling/media/AudioRoute.h"

namespace ostrane::test {

/// A call's route for tests: a steady 300 Hz tone as the microphone, and nothing heard.
inline AudioRoute toneRoute()
{
    AudioRoute route;
    route.captureElement = QStringLiteral("audiotestsrc is-live=true wave=sine freq=300 volume=0.4");
    route.playbackElement = QStringLiteral("fakesink sync=false");
    return route;
}

} // namespace ostrane::test
