#pragma once

#include <QString>

namespace ostrane {

/// "1:15" below an hour, "1:02:05" from an hour on.
QString durationClock(qint64 seconds);

/// A playback time in the same form: the fraction dropped, a negative time as 0.
QString clockText(double seconds);

} // namespace ostrane
