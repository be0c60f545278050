#pragma once

#include "dialer/entries/DialerEntry.h"

#include <QDateTime>
#include <QString>
#include <QTimeZone>

/// What a dialer row shows of its entry, worked out once per row. Pure.
namespace ostrane::Dialer {

/// A text cut around its mark: the part before, the matched part and the part after.
struct MarkedText {
    QString before;
    QString marked;
    QString after;
    bool operator==(const MarkedText &) const = default;
};

/// `text` cut at the entry's mark when the mark lies on `place` and within the text (counting
/// user-perceived characters); otherwise the whole text unmarked.
MarkedText markedText(const Entry &entry, const QString &text, Mark::Place place);

/// "Not called back" when callers wait, else "Missed" for a missed call, else empty.
QString rowBadge(const Entry &entry);

/// When a recent call was, in the user's locale and `zone`: the short time for today,
/// "Yesterday", else the abbreviated month and day.
QString recentTimeText(const QDateTime &at, const QDateTime &now, const QTimeZone &zone);

/// The number "Block this caller…" blocks: a recent or code row whose number normalises;
/// empty otherwise.
QString blockableNumber(const Entry &entry);

/// "recent", "person", "group" or "code".
QString kindName(Entry::Kind kind);

} // namespace ostrane::Dialer
