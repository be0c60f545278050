#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace ostrane {

/// Server timestamps and calendar days, shared by the whole program. Every function may be
/// called from any thread.
class QuorvelDate
{
public:
    QuorvelDate() = delete;

    /// Reads an internet date-time (RFC 3339) with or without fractional seconds:
    /// "2025-03-01T17:04:05Z", "2025-03-01T17:04:05.250+02:00". Anything else, a date without
    /// a time or surrounding blanks included, gives none. The instant is in UTC.
    static std::optional<QDateTime> parse(QStringView text);
    /// The same reading as milliseconds since the epoch, without making a QDateTime: for lists
    /// that order thousands of times at once.
    static std::optional<qint64> parseMSecs(QStringView text);

    /// The calendar day of `instant` in the zone named `timeZoneId`, as "yyyy-MM-dd". A zone
    /// the system does not know is GMT. One DayFormatter serves the whole program.
    static QString dayString(const QDateTime &instant, const QString &timeZoneId);

    /// Whether the time `text` names is at or before `now`; an unreadable text counts as long past.
    static bool hasPassed(QStringView text, const QDateTime &now = QDateTime::currentDateTimeUtc());
};

} // namespace ostrane
