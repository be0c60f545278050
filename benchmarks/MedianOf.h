#pragma once

#include <QList>

#include <algorithm>

/// The middle one of a benchmark's timed rounds (of an even count, the upper middle), so one
/// round slowed by the machine's other work does not move the figure.
inline double medianOf(QList<double> times)
{
    std::sort(times.begin(), times.end());
    return times.at(times.size() / 2);
}
