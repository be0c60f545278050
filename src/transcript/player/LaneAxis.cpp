/*
 * Turns times into positions along a lane and picks tick times for its axis.
 */
#include "transcript/player/LaneAxis.h"

#include <algorithm>
#include <cmath>

namespace ostrane {

double laneFraction(double seconds, double length)
{
    // Negated so that a NaN length, which fails every comparison, also ends here.
    if (!(length > 0))
        return 0;
    const double fraction = seconds / length;
    return std::isnan(fraction) ? 0 : std::clamp(fraction, 0.0, 1.0);
}

QList<double> laneTicks(double length)
{
    if (!(length > 0))
        return {0};
    const double step = length <= 300 ? 30 : length <= 900 ? 60 : length <= 3600 ? 300 : 600;
    QList<double> ticks;
    for (int i = 0; i * step <= length; ++i)
        ticks.append(i * step);
    return ticks;
}

} // namespace ostrane
