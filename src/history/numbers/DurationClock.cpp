/*
 * Words lengths of time as clock text; 3725 seconds gives 1 hour, 125 / 60 = 2 minutes and 5
 * seconds, "1:02:05".
 */
#include "history/numbers/DurationClock.h"

#include "history/words/CallWords.h"

#include <cmath>

namespace ostrane {

QString durationClock(qint64 seconds)
{
    if (seconds < 3600)
        return CallWords::minutesAndSeconds(seconds);
    return QString::asprintf("%lld:%02lld:%02lld", seconds / 3600, seconds % 3600 / 60, seconds % 60);
}

QString clockText(double seconds)
{
    // NaN also fails the comparison and becomes 0.
    return durationClock(seconds > 0 ? qint64(std::floor(seconds)) : 0);
}

} // namespace ostrane
