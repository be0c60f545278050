#include "calling/telemetry/QualityRounding.h"

#include <cmath>

namespace ostrane::quality {

double tenths(double seconds)
{
    return std::round(seconds * 10) / 10;
}

std::optional<qint64> whole(double value)
{
    const double rounded = std::round(value);
    // 2^63 is exactly representable; every double below it and at or above -2^63 fits.
    constexpr double limit = 9223372036854775808.0;
    if (!std::isfinite(rounded) || rounded >= limit || rounded < -limit)
        return std::nullopt;
    return qint64(rounded);
}

std::optional<qint64> milliseconds(double seconds)
{
    return whole(seconds * 1000);
}

} // namespace ostrane::quality
