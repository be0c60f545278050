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
    for (const CallRecord &record : records) {
        const std::optional<QDateTime> start = QuorvelDate::parse(record.start_time);
        const QString day = start ? QuorvelDate::dayString(*start, zoneId) : kUnknownDay;
        auto position = positions.constFind(day);
        if (position == positions.cend()) {
            position = positions.insert(day, days.size());
            days.append(Day{day, dayTitle(day, zone, now), {}});
        }
        days[*position].calls.append(record);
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
