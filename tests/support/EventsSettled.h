#pragma once

#include <QCoreApplication>

namespace ostrane::test {

/// Turns the event loop until what the last step set off on it has run: queued calls, posted
/// events, zero timers, and what those post in turn (a few turns deep). Nothing that waits on a
/// clock, a socket or another process: for those wait on their event, or see requestsSettled.
inline void eventsSettled()
{
    constexpr int kTurns = 3;
    for (int turn = 0; turn < kTurns; ++turn) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

} // namespace ostrane::test
