/*
 * Reads the system clocks for call times and wall-clock times, both in fractional seconds.
 */
#include "calling/telemetry/CallClock.h"

#include <QDateTime>

#include <ctime>

namespace ostrane {

namespace {

double bootTimeSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_BOOTTIME, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

} // namespace

double CallClock::now()
{
    // Set during the first call, which therefore returns about zero.
    static const double origin = bootTimeSeconds();
    return bootTimeSeconds() - origin;
}

double wallClockSeconds()
{
    return double(QDateTime::currentMSecsSinceEpoch()) / 1000;
}

} // namespace ostrane
