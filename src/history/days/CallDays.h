#pragma once

#include "history/records/CallRecord.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QTimeZone>

/// The day sections of a list of calls, counted in the account's time zone.
namespace ostrane::CallDays {

struct Day {
    /// "yyyy-MM-dd" in the grouping zone, or "unknown" for calls whose start does not parse.
    QString id;
    /// "Today", "Yesterday", "Monday, Dec 14", "Monday, Dec 14, 2025" (in English), "Earlier".
    QString title;
    /// The positions of the day's calls in the grouped list, in their input order.
    QList<qsizetype> calls;
};

/// The day sections of a list of calls made call by call, so calls added at the end of the
/// list join their days without the others being read again.
class Grouping
{
public:
    Grouping(const QTimeZone &zone, const QDateTime &now);

    /// Adds the call at `position` of the list (positions rising); the index of its day in
    /// days(), a new day at the end.
    qsizetype add(const CallRecord &record, qsizetype position);
    /// The first `count` calls of `records` were put in before the ones grouped (whose
    /// positions move on by `count`): they join their days when that keeps the order of the
    /// days, which is so when they join no day but the first and start no day after a call
    /// that joined it. New days go first. False, changing nothing, otherwise.
    bool putOnTop(const QList<CallRecord> &records, qsizetype count);
    const QList<Day> &days() const { return m_days; }
    /// Whether the days would read the same grouped in `zone` on the date `now` has there.
    bool holdsFor(const QTimeZone &zone, const QDateTime &now) const;

private:
    /// The id of the call's day.
    QString dayOf(const CallRecord &record);

    QTimeZone m_zone;
    QString m_zoneId;
    QDateTime m_now;
    QDate m_today;
    QList<Day> m_days;
    QHash<QString, qsizetype> m_positions;
    // Calls come in runs of one day: the day last worked out covers [m_from, m_to) in UTC, and
    // a call inside it needs no conversion into the zone (the costly part with many calls).
    QString m_current;
    qint64 m_from = 0;
    qint64 m_to = 0;
};

/// One section per day, in the order of each day's first call; calls keep their order within
/// a day. Records newest first give the newest day first.
QList<Day> group(const QList<CallRecord> &records, const QTimeZone &zone, const QDateTime &now);

/// The title of a "yyyy-MM-dd" day in the (Gregorian) calendar of `zone`: "Today",
/// "Yesterday", the weekday, month and day in the user's locale (with the year when it is not
/// the year of `now`), or "Earlier" for a text that is no such day.
QString dayTitle(const QString &day, const QTimeZone &zone, const QDateTime &now);

} // namespace ostrane::CallDays
