#pragma once

#include <QString>
#include <QTimeZone>

namespace ostrane {

/// The time of a server timestamp in `zone`, in the user's locale's short time style
/// ("3:45 PM"); a text that is no timestamp comes back unchanged.
QString formatServerTime(const QString &text, const QTimeZone &zone);

/// The date and time of a server timestamp in `zone`, medium date and short time style
/// ("Dec 15, 2026, 3:45 PM"); a text that is no timestamp comes back unchanged.
QString formatServerDateTime(const QString &text, const QTimeZone &zone);

} // namespace ostrane
