#pragma once

#include <QString>
#include <QStringList>

namespace ostrane {

/// The one home of lines made of parts with " · " (space, middle dot, space) between them, as
/// rows and headers show them: an empty or blank part is left out with its separator, so a line never
/// shows a separator beside nothing or two in a row. Pure.
namespace JoinedLine {

/// " · "
QString separator();

/// The non-empty parts in order, joined with the separator: {"Sales", "", "waiting 0:42"} gives
/// "Sales · waiting 0:42"; no part gives the empty text.
QString join(const QStringList &parts);

/// Each part as it stands in the joined line, for a view that draws the parts in texts of their
/// own: parts after the first non-empty one begin with "· "; an empty part stays empty (its
/// text is hidden), so {"", "Do not disturb", "08:32"} gives {"", "Do not disturb", "· 08:32"}.
QStringList pieces(const QStringList &parts);

} // namespace JoinedLine

} // namespace ostrane
