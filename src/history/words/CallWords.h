#pragma once

#include <QList>
#include <QString>

/// The wording of calls: pure functions, the same input always giving the same text.
namespace ostrane::CallWords {

/// Tidies a name written all in capitals: a name with any lower-case letter comes back as it
/// is; otherwise every word (split at single spaces, runs of spaces kept) is lower-cased with
/// its first letter in capitals. "JOHN  SMITH" gives "John  Smith", "ACME (HQ)" "Acme (hq)".
QString titleCase(const QString &name);

/// "45s", "2m", "2m 5s", "1h", "1h 5m" (seconds are dropped past the hour).
QString shortDuration(qint64 seconds);

/// "", "Ana", "Ana and Bo", "Ana, Bo and Cy".
QString joinList(const QList<QString> &names);

} // namespace ostrane::CallWords
