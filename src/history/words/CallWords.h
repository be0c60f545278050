#pragma once

#include <QList>
#include <QString>

#include <optional>

/// The wording of calls: pure functions, the same input always giving the same text.
namespace ostrane::CallWords {

/// Tidies a name written all in capitals: a name with any lower-case letter comes back as it
/// is; otherwise every word (split at single spaces, runs of spaces kept) is lower-cased with
/// its first letter in capitals. "JOHN  SMITH" gives "John  Smith", "ACME (HQ)" "Acme (hq)".
QString titleCase(const QString &name);

/// "45s", "2m", "2m 5s", "1h", "1h 5m" (seconds are dropped past the hour).
QString shortDuration(qint64 seconds);

/// Seconds as minutes and seconds, the minutes not capped: "0:05", "12:34", "75:03".
QString minutesAndSeconds(qint64 seconds);

/// "", "Ana", "Ana and Bo", "Ana, Bo and Cy".
QString joinList(const QList<QString> &names);

/// "Fax received · 3 pages", "Fax sent · 1 page", "Fax failed"; `shortForm` leaves the kind
/// out ("Fax · 3 pages").
QString faxText(const QString &kind, std::optional<qint64> pages, bool shortForm);

/// The short words of a callback: "Callback" for the call made back, else "Callback
/// requested" while there is no result, or the result's words ("Called back", …,
/// "Callback closed" for a result not known here).
QString callbackText(const QString &role, const std::optional<QString> &result);

} // namespace ostrane::CallWords
