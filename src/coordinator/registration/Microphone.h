#pragma once

namespace ostrane::coordinator {

/// What this computer may do with the microphone: not asked yet, allowed, refused.
enum class Microphone { unknown, granted, denied };

} // namespace ostrane::coordinator
