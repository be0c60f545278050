#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace ostrane {

/// A call of the user's call history as the dialer's lists and the waiting callers keep it.
struct RecentCall {
    /// The other side's number.
    QString number;
    /// The other side's name; may be empty.
    QString name;
    QString direction;
    /// The user placed the call.
    bool outgoing = false;
    bool missed = false;
    std::optional<QDateTime> at;
    /// The call was placed to a voicemail box.
    bool voicemailBox = false;
    /// The history record's id.
    QString id;
    bool operator==(const RecentCall &) const = default;
};

} // namespace ostrane
