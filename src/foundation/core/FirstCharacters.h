#pragma once

#include <QString>

namespace ostrane {

/// The first `count` user-perceived characters of a text (grapheme clusters, so an accented
/// letter or an emoji is never cut in half); the whole text when it is shorter.
QString firstCharacters(const QString &text, qsizetype count);

} // namespace ostrane
