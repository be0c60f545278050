#pragma once

namespace ostrane {

/// The mapped state of one realtime channel, as its owner sees it. Each report carries beside
/// the state a `resumed` flag that means something only with `attached`.
enum class ChannelState {
    connecting,
    attached,
    reconnecting,
    failed,
};

} // namespace ostrane
