#pragma once

#include <QString>

namespace ostrane {

/// "1:15" below an hour, "1:02:05" from an hour on.
QString durationClock(qint64 seconds);

} // namespace ostrane
