#pragma once

#include "history/records/CallRecord.h"

#include <QDateTime>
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

/// One section per day, in the order of each day's first call; calls keep their order within
/// a day. Records newest first give the newest day first.
QList<Day> group(const QList<CallRecord> &records, const QTimeZone &zone, const QDateTime &now);

/// The title of a "yyyy-MM-dd" day in the (Gregorian) calendar of `zone`: "Today",
/// "Yesterday", the weekday, month and day in the user's locale (with the year when it is not
/// the year of `now`), or "Earlier" for a text that is no such day.
QString dayTitle(const QString &day, const QTimeZone &zone, const QDateTime &now);

} // namespace ostrane::CallDays
