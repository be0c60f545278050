#pragma once

#include "foundation/json/JsonCodec.h"

#include <optional>

namespace ostrane {

/// The recording state of one call as the server sends it (GET calls/<id>/recording, and the
/// `recording` member of an error detail, which the request road hands on unread).
struct CallRecordingView {
    bool shown = false;
    std::optional<bool> recording;
    std::optional<bool> paused;
    std::optional<bool> started_by_me;
    std::optional<bool> can_start;
    std::optional<bool> can_change;
    std::optional<bool> can_restart;

    bool operator==(const CallRecordingView &) const = default;
};
OSTRANE_JSON_RECORD(CallRecordingView, shown, recording, paused, started_by_me, can_start, can_change, can_restart)

} // namespace ostrane
