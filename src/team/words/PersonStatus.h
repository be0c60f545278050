#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace ostrane {

/// What one coworker is doing right now. Where several cases could apply, the first of on a
/// call, ringing, do not disturb, forwarding, free is taken.
struct PersonStatus {
    enum class Kind { onCall, ringing, free, doNotDisturb, forwarding };

    Kind kind = Kind::free;
    /// onCall: when the call was answered (its start when it has no answer time).
    std::optional<QDateTime> since;
    /// onCall: whom the call is with; ringing: whom it is from.
    std::optional<QString> with;

    static PersonStatus onCall(std::optional<QDateTime> since, std::optional<QString> with)
    {
        return {Kind::onCall, std::move(since), std::move(with)};
    }
    static PersonStatus ringing(std::optional<QString> from) { return {Kind::ringing, std::nullopt, std::move(from)}; }
    static PersonStatus of(Kind kind) { return {kind, std::nullopt, std::nullopt}; }

    bool operator==(const PersonStatus &) const = default;
};

} // namespace ostrane
