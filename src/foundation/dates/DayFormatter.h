#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QMutex>
#include <QString>
#include <QTimeZone>

namespace ostrane {

/// Calendar days of instants in named time zones, with the zones kept once loaded. Loading a
/// zone's rules is the expensive part and days are asked for every row of every list, so at
/// most 8 zones are kept; when a ninth is needed the cache is emptied wholesale. Safe to use
/// from any thread. The program shares one through QuorvelDate::dayString.
class DayFormatter
{
public:
    static constexpr qsizetype kMaxZones = 8;

    /// The day of `instant` in the zone named `timeZoneId` as "yyyy-MM-dd" (Gregorian, ASCII
    /// digits). An identifier the system does not know is GMT, and all such identifiers share
    /// one cache entry. An invalid instant gives the empty text.
    QString dayString(const QDateTime &instant, const QString &timeZoneId);

    /// How many zones are cached now.
    qsizetype cachedZoneCount() const;

private:
    mutable QMutex m_lock;
    QHash<QByteArray, QTimeZone> m_zones;
};

} // namespace ostrane
