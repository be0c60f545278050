/*
 * Sorts calls into day sections that hold positions in the caller's list, not the calls
 * themselves. Each call's start is turned into a day id, which a hash maps to an index in the
 * section list; that hash must match the list's order after every change. Calls can be added at
 * the end one by one or put in front as a batch. Titles are fixed when a section is made, so a
 * grouping is good only for the date it was built on.
 */
#include "history/days/CallDays.h"

#include "foundation/dates/QuorvelDate.h"
#include "history/days/LocalizedDates.h"

#include <QDate>
#include <QHash>
#include <QStringList>

namespace ostrane::CallDays {

namespace {

const QString kUnknownDay = QStringLiteral("unknown");

} // namespace

Grouping::Grouping(const QTimeZone &zone, const QDateTime &now)
    : m_zone(zone)
    , m_zoneId(QString::fromUtf8(zone.id()))
    , m_now(now)
    , m_today(now.toTimeZone(zone).date())
{
}

// Compares dates, not instants: moving from 09:00 to 23:59 keeps the grouping, while passing
// midnight in the zone makes "Today" and "Yesterday" stale.
bool Grouping::holdsFor(const QTimeZone &zone, const QDateTime &now) const
{
    return zone == m_zone && now.toTimeZone(zone).date() == m_today;
}

QString Grouping::dayOf(const CallRecord &record)
{
    const std::optional<QDateTime> start = QuorvelDate::parse(record.start_time);
    QString day = kUnknownDay;
    if (start) {
        const qint64 at = start->toMSecsSinceEpoch();
        // The range starts as [0, 0), which contains nothing, so the first call is always worked
        // out in full.
        if (at >= m_from && at < m_to) {
            day = m_current;
        } else {
            day = QuorvelDate::dayString(*start, m_zoneId);
            m_current = day;
            const QDate date = QDate::fromString(day, u"yyyy-MM-dd");
            const QDateTime first(date, QTime(0, 0), m_zone);
            // Taken from the next calendar date, not by adding 24 hours, because a day on which
            // the clocks change can last 23 or 25.
            const QDateTime next(date.addDays(1), QTime(0, 0), m_zone);
            m_from = first.toMSecsSinceEpoch();
            m_to = next.toMSecsSinceEpoch();
            // A zone the system reads differently from the day's own words is not cached.
            if (!m_zone.isValid() || !first.isValid() || !next.isValid() || at < m_from || at >= m_to)
                m_to = m_from;
        }
    }
    return day;
}

qsizetype Grouping::add(const CallRecord &record, qsizetype position)
{
    const QString day = dayOf(record);
    auto found = m_positions.constFind(day);
    if (found == m_positions.cend()) {
        // The size before the append is the index the new day is about to get.
        found = m_positions.insert(day, m_days.size());
        m_days.append(Day{day, dayTitle(day, m_zone, m_now), {}});
    }
    m_days[*found].calls.append(position);
    return *found;
}

// The first loop only checks, so a refusal leaves the sections as they were. With days [14, 13],
// new calls on 15 and 14 are accepted: old positions grow by 2, the days become [15, 14, 13] and
// day 14 starts with position 1. New calls on 14 and then 15 are refused, since 15 would have to
// come after 14.
bool Grouping::putOnTop(const QList<CallRecord> &records, qsizetype count)
{
    QStringList dayIds;
    QStringList newDays;
    dayIds.reserve(count);
    bool joinsFirst = false;
    for (qsizetype i = 0; i < count; ++i) {
        dayIds << dayOf(records.at(i));
        const auto known = m_positions.constFind(dayIds.constLast());
        if (known != m_positions.cend()) {
            if (*known != 0)
                return false;
            joinsFirst = true;
        } else if (!newDays.contains(dayIds.constLast())) {
            if (joinsFirst)
                return false;
            newDays << dayIds.constLast();
        }
    }
    for (Day &day : m_days) {
        for (qsizetype &position : day.calls)
            position += count;
    }
    QList<Day> days;
    days.reserve(newDays.size() + m_days.size());
    for (const QString &id : std::as_const(newDays))
        days.append(Day{id, dayTitle(id, m_zone, m_now), {}});
    days.append(std::move(m_days));
    m_days = std::move(days);
    m_positions.clear();
    // Every index may have shifted, so the hash is rebuilt before it is used to place the new
    // calls. These are prepended from last to first, which leaves them in list order.
    for (qsizetype d = 0; d < m_days.size(); ++d)
        m_positions.insert(m_days.at(d).id, d);
    // Each day's calls on top, before its others, in their order.
    for (qsizetype i = count - 1; i >= 0; --i)
        m_days[m_positions.value(dayIds.at(i))].calls.prepend(i);
    return true;
}

QList<Day> group(const QList<CallRecord> &records, const QTimeZone &zone, const QDateTime &now)
{
    Grouping grouping(zone, now);
    for (qsizetype i = 0; i < records.size(); ++i)
        grouping.add(records.at(i), i);
    return grouping.days();
}

QString dayTitle(const QString &day, const QTimeZone &zone, const QDateTime &now)
{
    // The id for unreadable starts is no date either, so those calls land under "Earlier".
    const QDate date = QDate::fromString(day, u"yyyy-MM-dd");
    if (!date.isValid())
        return QStringLiteral("Earlier");
    const QDate today = now.toTimeZone(zone).date();
    if (date == today)
        return QStringLiteral("Today");
    if (date == today.addDays(-1))
        return QStringLiteral("Yesterday");
    // Noon always exists, whatever the zone does with its clocks at midnight.
    const QDateTime noon(date, QTime(12, 0), zone);
    const QString skeleton = date.year() == today.year() ? QStringLiteral("EEEEMMMd") : QStringLiteral("EEEEMMMdyyyy");
    return LocalizedDates::fromTemplate(noon, zone, skeleton);
}

} // namespace ostrane::CallDays
