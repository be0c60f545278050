#pragma once

#include "foundation/json/RawValues.h"

#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include <optional>

namespace ostrane {

/// A range of whole days of the call history, both ends included, as "yyyy-MM-dd" calendar
/// days of the account's time zone; `from` is never after `to`.
struct CallDates {
    /// The quick ranges; raw values are the case names ("thisWeek" …).
    enum class Preset { today, yesterday, thisWeek, lastWeek, thisMonth, lastMonth, last3Months };

    /// The first and last day of a range as instants (the start of each day), for pickers.
    struct Days {
        QDateTime first;
        QDateTime last;
        bool operator==(const Days &) const = default;
    };

    QString from;
    QString to;

    bool operator==(const CallDates &) const = default;

    /// The preset's range around `now` in `zone`: weeks start on Monday; month steps end on the
    /// month's last day when the day does not exist ("last3Months" on 31 May starts on the last
    /// day of February).
    static CallDates preset(Preset preset, const QDateTime &now, const QTimeZone &zone);

    /// The range between two picked instants, in either order.
    static CallDates custom(const QDateTime &first, const QDateTime &second, const QTimeZone &zone);

    /// "Today" … "Last 3 months" when a preset gives this range now (the first one in preset
    /// order), else "Mar 3" or "Mar 3 – Mar 9", with the year on both ends unless both days are
    /// in the current year.
    QString label(const QDateTime &now, const QTimeZone &zone) const;

    /// The start of the first and the last day in `zone`; none when either text is no day.
    std::optional<Days> parseDay(const QTimeZone &zone) const;

    /// The day of `instant` in `zone` as "yyyy-MM-dd".
    static QString dayString(const QDateTime &instant, const QTimeZone &zone);

    /// "Mar 3" or "Mar 3, 2026" for a "yyyy-MM-dd" day text; any other text comes back unchanged.
    static QString dayText(const QString &day, bool withYear);
};
OSTRANE_JSON_ENUM(CallDates::Preset, today, yesterday, thisWeek, lastWeek, thisMonth, lastMonth, last3Months)

} // namespace ostrane
