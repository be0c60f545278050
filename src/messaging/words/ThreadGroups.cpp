/*
 * Turns server timestamps into day titles and row times by comparing calendar dates in the given
 * zone, with the present moment passed in by the caller. Grouping takes the title of each thread
 * in turn and compares it with the last group's alone, so the input order stays as it was.
 */
#include "messaging/words/ThreadGroups.h"

#include "foundation/dates/QuorvelDate.h"
#include "history/days/LocalizedDates.h"
#include "history/days/ServerTimeText.h"

namespace ostrane {

QString ThreadGroups::dayTitle(const QString &timestamp, const QTimeZone &zone, const QDateTime &now)
{
    const std::optional<QDateTime> at = QuorvelDate::parse(timestamp);
    if (!at)
        return QStringLiteral("Older");
    const QDate today = now.toTimeZone(zone).date();
    const QDate day = at->toTimeZone(zone).date();
    // Monday gives 0, Sunday 6, whatever the locale's first day of the week.
    const qint64 sinceMonday = today.dayOfWeek() - 1;
    // Counts calendar dates, not spans of 24 hours; a timestamp dated tomorrow gives -1 and still
    // reads "Today".
    const qint64 days = day.daysTo(today);
    if (days < 1)
        return QStringLiteral("Today");
    if (days == 1)
        return QStringLiteral("Yesterday");
    // On a Thursday sinceMonday is 3, so Tuesday (2) and Monday (3) match while Sunday (4) is
    // older; on a Monday or Tuesday no day reaches this title.
    if (days <= sinceMonday)
        return QStringLiteral("Earlier this week");
    return QStringLiteral("Older");
}

QList<ThreadGroup> ThreadGroups::group(const QList<ThreadSummary> &threads, const QTimeZone &zone, const QDateTime &now)
{
    QList<ThreadGroup> groups;
    for (const ThreadSummary &thread : threads) {
        QString title = dayTitle(thread.last_message_at, zone, now);
        if (groups.isEmpty() || groups.last().label != title)
            groups.append(ThreadGroup{std::move(title), {}});
        groups.last().threads.append(thread);
    }
    return groups;
}

QString ThreadGroups::threadTimeText(const QString &timestamp, const QTimeZone &zone, const QDateTime &now)
{
    const std::optional<QDateTime> at = QuorvelDate::parse(timestamp);
    if (!at)
        return {};
    if (at->toTimeZone(zone).date() == now.toTimeZone(zone).date())
        return formatServerTime(timestamp, zone);
    return LocalizedDates::fromTemplate(*at, zone, QStringLiteral("MMMd"));
}

} // namespace ostrane
