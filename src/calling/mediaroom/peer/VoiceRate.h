#pragma once

namespace ostrane {

/// The rate that sound is captured, processed and played at inside the app: wideband voice, the
/// echo canceller's cheapest rate that keeps it (at 48 kHz it splits every block into three
/// bands). Opus codes it for the wire's 48 kHz clock and decodes straight to it, so sound is
/// resampled at most once, where it enters or leaves.
inline constexpr auto voiceRate = "16000";

} // namespace ostrane
