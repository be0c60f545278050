#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace ostrane::Dialer {

/// A call placed from a dial field of this computer while the dialer lists lived.
struct DialedCall {
    QString number;
    /// The name the dial field showed for the number; may be empty.
    QString name;
    QDateTime at;
    QString id;
    std::optional<QDateTime> endedAt;
    /// Talk time in seconds.
    std::optional<qint64> talk;
    bool operator==(const DialedCall &) const = default;
};

} // namespace ostrane::Dialer
