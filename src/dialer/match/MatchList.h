#pragma once

#include "dialer/entries/DialerEntry.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>
#include <utility>

/// The match list under a dial field: what the typed text could mean among the candidates,
/// each match marked where it matched. Offsets count user-perceived characters. Pure; any
/// thread.
namespace ostrane::Dialer {

/// At most `limit` matches of the typed text: for a text starting with "*" or "#" the star
/// codes that begin with it; otherwise, from the pool `candidates`, `recents`, `groups` (one row
/// per number key, the first winning), the rows whose number is exactly the typed digits, then
/// the rows with a title word that begins with the typed letters (or spells the typed digits
/// 2-9 on the keypad) or a number that holds the typed digits.
QList<Entry> matchEntries(const QString &text, const QList<Entry> &candidates, const QList<Entry> &recents,
                          const QList<Entry> &groups, qsizetype limit);

/// The mark of the digit query in the entry's number, placed on its detail (or its title when
/// the detail is empty): a national-number prefix, a prefix typed with the leading 1, or (three
/// digits or more) the first place the digits occur.
std::optional<Mark> numberMark(const Entry &entry, const QString &digitQuery);

/// The character offsets (start, end exclusive) of `count` numerals of `text` starting at
/// numeral `first`; none when the text runs out of numerals or `count` is 0.
std::optional<std::pair<int, int>> digitSpan(QStringView text, int first, int count);

} // namespace ostrane::Dialer
