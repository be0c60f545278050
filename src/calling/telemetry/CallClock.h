#pragma once

namespace ostrane {

/// The call clock on which every CallContext time is measured: seconds since a process-wide
/// origin taken the first time anything asks for it. It runs on the boot-time clock, which is
/// monotonic and keeps counting while the machine sleeps, so a call that spans a sleep measures
/// its real length. Never mixed with wall-clock times.
class CallClock
{
public:
    static double now();
};

/// Wall-clock seconds since 1970, the time base of the quality accumulator and the report files.
double wallClockSeconds();

} // namespace ostrane
