/*
 * Makes, names and reads back ranges of calendar days held as text. `preset` and `custom` convert
 * instants to days in the given zone and pass them through `ordered`, which keeps `from` no later
 * than `to`. `label` works the other way round, rebuilding each preset for the present moment and
 * comparing texts, so a range picked by hand that equals a preset gets the preset's name.
 */
#include "history/query/CallDates.h"

#include <QDate>
#include <QLocale>

#include <utility>

namespace ostrane {

namespace {

/// A "yyyy-MM-dd" day text as a date; invalid for anything else.
QDate parsedDay(const QString &day)
{
    return QDate::fromString(day, u"yyyy-MM-dd");
}

QString dayKey(QDate date)
{
    // Zero padding gives each field a fixed width, so comparing two texts also compares their
    // dates; `ordered` and the equality test in `label` depend on this form.
    return QString::asprintf("%04d-%02d-%02d", date.year(), date.month(), date.day());
}

CallDates ordered(QString first, QString last)
{
    if (last < first)
        std::swap(first, last);
    return CallDates{std::move(first), std::move(last)};
}

} // namespace

CallDates CallDates::preset(Preset preset, const QDateTime &now, const QTimeZone &zone)
{
    const QDate today = now.toTimeZone(zone).date();
    // `dayOfWeek` runs from 1 for Monday to 7 for Sunday, so a Wednesday goes back 3 - 1 = 2 days.
    const QDate weekStart = today.addDays(-(today.dayOfWeek() - 1)); // Monday
    const QDate monthStart(today.year(), today.month(), 1);
    std::pair<QDate, QDate> days;
    switch (preset) {
    case Preset::today:
        days = {today, today};
        break;
    case Preset::yesterday:
        days = {today.addDays(-1), today.addDays(-1)};
        break;
    case Preset::thisWeek:
        days = {weekStart, today};
        break;
    case Preset::lastWeek:
        days = {weekStart.addDays(-7), weekStart.addDays(-1)};
        break;
    case Preset::thisMonth:
        days = {monthStart, today};
        break;
    case Preset::lastMonth:
        // The day before this month's first is last month's end, whatever that month's length.
        days = {monthStart.addMonths(-1), monthStart.addDays(-1)};
        break;
    case Preset::last3Months:
        days = {today.addMonths(-3), today};
        break;
    }
    return ordered(dayKey(days.first), dayKey(days.second));
}

CallDates CallDates::custom(const QDateTime &first, const QDateTime &second, const QTimeZone &zone)
{
    return ordered(dayString(first, zone), dayString(second, zone));
}

QString CallDates::label(const QDateTime &now, const QTimeZone &zone) const
{
    // Must stay in the order of the `Preset` cases with one name for each, because the index found
    // in `allCases` picks the name.
    static const char16_t *const names[] = {u"Today",      u"Yesterday",  u"This week",    u"Last week",
                                            u"This month", u"Last month", u"Last 3 months"};
    const QList<Preset> presets = allCases<Preset>();
    for (qsizetype i = 0; i < presets.size(); ++i) {
        // Presets can coincide, and the first match wins: on a Monday, "today" and "thisWeek" are
        // the same range and it reads "Today".
        if (CallDates::preset(presets.at(i), now, zone) == *this)
            return QString::fromUtf16(names[i]);
    }
    const QString year = dayString(now, zone).first(4);
    // One end outside the current year puts the year on both: in 2026, "Dec 30, 2025 – Jan 2,
    // 2026".
    const bool withYear = !(from.startsWith(year) && to.startsWith(year));
    if (from == to)
        return dayText(from, withYear);
    return dayText(from, withYear) + u" – "_qs + dayText(to, withYear);
}

std::optional<CallDates::Days> CallDates::parseDay(const QTimeZone &zone) const
{
    const QDate first = parsedDay(from);
    const QDate last = parsedDay(to);
    if (!first.isValid() || !last.isValid())
        return std::nullopt;
    // `startOfDay` gives the day's first valid moment, which is later than midnight where a clock
    // change skips it.
    return Days{first.startOfDay(zone), last.startOfDay(zone)};
}

QString CallDates::dayString(const QDateTime &instant, const QTimeZone &zone)
{
    return dayKey(instant.toTimeZone(zone).date());
}

QString CallDates::dayText(const QString &day, bool withYear)
{
    const QDate date = parsedDay(day);
    if (!date.isValid())
        return day;
    // The C locale keeps the month names English, matching the fixed English names in `label`.
    return QLocale::c().toString(date, withYear ? u"MMM d, yyyy" : u"MMM d");
}

} // namespace ostrane
