#pragma once

#include "foundation/records/CallRecordingView.h"

#include <QString>

#include <optional>

namespace ostrane::coordinator {

/// One call's recording state as the call views read it.
struct Recording {
    std::optional<CallRecordingView> view;
    std::optional<QString> pending;
    std::optional<QString> said;

    bool operator==(const Recording &) const = default;
};

} // namespace ostrane::coordinator
