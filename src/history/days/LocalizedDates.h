#pragma once

#include <QDateTime>
#include <QString>
#include <QTimeZone>

namespace ostrane {

/// Dates and times worded in the user's current locale (QLocale's default), through ICU's
/// formatters, in a given time zone. Pure apart from reading the locale; any thread.
class LocalizedDates
{
public:
    enum class Style { none, short_, medium, long_, full };

    LocalizedDates() = delete;

    /// The locale's own pattern for a template of fields ("EEEEMMMd": weekday, month and day,
    /// "Monday, December 14" in English), applied to `instant` in `zone`.
    static QString fromTemplate(const QDateTime &instant, const QTimeZone &zone, const QString &skeleton);

    /// The locale's date and time styles ("Dec 15, 2026" medium, "3:45 PM" short).
    static QString withStyles(const QDateTime &instant, const QTimeZone &zone, Style date, Style time);

    /// The time of day in the locale's short time style ("3:45 PM" in American English, "15:45"
    /// where the locale counts 24 hours): the one way every screen words a time of day.
    static QString timeOfDay(const QDateTime &instant, const QTimeZone &zone);
};

} // namespace ostrane
