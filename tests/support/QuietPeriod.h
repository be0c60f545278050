#pragma once

#include <QTest>

namespace ostrane::test {

/// Lets `ms` of real time pass with the event loop running, for the checks whose point is that
/// nothing comes in that time and no event marks the end of what could cause it: a timer of the
/// real clock that must not fire (again), a wrongly computed interval that would fire at once.
/// Where a request log, a signal or a state can be waited on instead, wait on that: a quiet
/// period proves only what it has time to catch, and costs its length on every run.
inline void quietPeriod(int ms)
{
    QTest::qWait(ms);
}

} // namespace ostrane::test
