#pragma once

#include <QtGlobal>

#include <optional>

namespace ostrane::quality {

// The number forms of the call quality report: every figure is rounded half away from zero.

/// Seconds to one decimal: 12.25 gives 12.3, 12.24 gives 12.2.
double tenths(double seconds);
/// A whole number; nothing when the value is not finite or does not fit 64 bits.
std::optional<qint64> whole(double value);
/// Seconds as whole milliseconds: 0.0625 gives 63, -0.0625 gives -63.
std::optional<qint64> milliseconds(double seconds);

} // namespace ostrane::quality
