#pragma once

#include "calling/words/CallBarWords.h"

#include <QString>

#include <optional>

namespace ostrane::coordinator {

/// A supervisor's listen session on a coworker's call.
struct Listening {
    QString call;
    QString leg;
    QString name;
    CallBarWords::ListenMode mode = CallBarWords::ListenMode::listen;
    std::optional<CallBarWords::ListenMode> pending;

    bool operator==(const Listening &) const = default;
};

} // namespace ostrane::coordinator
