#pragma once

#include "calling/realtime/RealtimeErrorInfo.h"

#include <QString>

#include <optional>

namespace ostrane {

/// What the owner's token callback answers: a token string, or why there is none.
struct RealtimeTokenResult {
    QString token;
    std::optional<RealtimeErrorInfo> error;

    static RealtimeTokenResult success(QString token) { return {std::move(token), std::nullopt}; }
    static RealtimeTokenResult failure(RealtimeErrorInfo error) { return {QString(), std::move(error)}; }
};

} // namespace ostrane
