#pragma once

#include <cstdint>

namespace ostrane::test {

/// Times of sound in nanoseconds, as the sound elements and their helpers count them: a
/// millisecond, and the 20 ms block a call's sound moves in.
inline constexpr std::int64_t ms = 1'000'000;
inline constexpr std::int64_t block = 20 * ms;

} // namespace ostrane::test
