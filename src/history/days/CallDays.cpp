#include "history/days/CallDays.h"

#include "foundation/dates/QuorvelDate.h"
#include "history/days/LocalizedDates.h"

#include <QDate>
#include <QHash>

namespace ostrane::CallDays {

namespace {

const QString kUnknownDay = QStringLiteral("unknown");

} // namespace

QList<Day> group(const QList<CallRecord> &records, const QTimeZone &zone, const QDateTime &now)
{
    const QString zoneId = QString::fromUtf8(zone.id());
    QList<Day> days;
    QHash<QString, qsizetype> positions;
    // Calls come in runs of one day: the day last worked out covers [from, to) in UTC, and a
    // call inside it needs no conversion into the zone (the costly part with thousands of calls).
    QString current;
    qint64 from = 0;
    qint64 to = 0;
    for (qsizetype i = 0; i < records.size(); ++i) {
        const std::optional<QDateTime> start = QuorvelDate::parse(records.at(i).start_time);
        QString day = kUnknownDay;
        if (start) {
            const qint64 at = start->toMSecsSinceEpoch();
            if (at >= from && at < to) {
                day = current;
            } else {
                day = QuorvelDate::dayString(*start, zoneId);
                current = day;
                const QDate date = QDate::fromString(day, u"yyyy-MM-dd");
                const QDateTime first(date, QTime(0, 0), zone);
                const QDateTime next(date.addDays(1), QTime(0, 0), zone);
                from = first.toMSecsSinceEpoch();
                to = next.toMSecsSinceEpoch();
                // A zone the system reads differently from the day's own words is not cached.
                if (!zone.isValid() || !first.isValid() || !next.isValid() || at < from || at >= to)
                    to = from;
            }
        }
        auto position = positions.constFind(day);
        if (position == positions.cend()) {
            position = positions.insert(day, days.size());
            days.append(Day{day, dayTitle(day, zone, now), {}});
        }
        days[*position].calls.append(i);
    }
    return days;
}

QString dayTitle(const QString &day, const QTimeZone &zone, const QDateTime &now)
{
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
