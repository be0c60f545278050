#pragma once

namespace ostrane {

/// A microphone (input) or a speaker (output).
enum class AudioDeviceKind { input, output };

} // namespace ostrane
