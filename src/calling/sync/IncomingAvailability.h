#pragma once

namespace ostrane {

/// Whether incoming calls can reach this computer right now, as the incoming loop reports it.
enum class IncomingAvailability {
    connecting,
    ready,
    reconnecting,
    unavailable,
};

} // namespace ostrane
