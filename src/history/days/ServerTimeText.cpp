/*
 * Words server timestamps for display: each function parses the text first, and when that fails
 * hands back the original text, so a caller can show the result without checking it for an empty
 * value.
 */
#include "history/days/ServerTimeText.h"

#include "foundation/dates/QuorvelDate.h"
#include "history/days/LocalizedDates.h"

namespace ostrane {

QString formatServerTime(const QString &text, const QTimeZone &zone)
{
    const std::optional<QDateTime> instant = QuorvelDate::parse(text);
    return instant ? LocalizedDates::timeOfDay(*instant, zone) : text;
}

QString formatServerDateTime(const QString &text, const QTimeZone &zone)
{
    const std::optional<QDateTime> instant = QuorvelDate::parse(text);
    return instant
        ? LocalizedDates::withStyles(*instant, zone, LocalizedDates::Style::medium, LocalizedDates::Style::short_)
        : text;
}

} // namespace ostrane
