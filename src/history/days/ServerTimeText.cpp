#include "history/days/ServerTimeText.h"

#include "foundation/dates/QuorvelDate.h"
#include "history/days/LocalizedDates.h"

namespace ostrane {

namespace {

QString formatServerText(const QString &text, const QTimeZone &zone, LocalizedDates::Style date)
{
    const std::optional<QDateTime> instant = QuorvelDate::parse(text);
    if (!instant)
        return text;
    return LocalizedDates::withStyles(*instant, zone, date, LocalizedDates::Style::short_);
}

} // namespace

QString formatServerTime(const QString &text, const QTimeZone &zone)
{
    return formatServerText(text, zone, LocalizedDates::Style::none);
}

QString formatServerDateTime(const QString &text, const QTimeZone &zone)
{
    return formatServerText(text, zone, LocalizedDates::Style::medium);
}

} // namespace ostrane
