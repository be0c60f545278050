#pragma once

#include <QString>

namespace ostrane {

/// A name from outside (a caller's name from the server, a file name in a link) as it may be
/// shown on one line or saved under: a tab, a line break or a line separator becomes a space,
/// and other control characters (a BEL shows as a box) and the bidirectional embeddings,
/// overrides and isolates (U+202A–U+202E, U+2066–U+2069) are dropped, so the name cannot
/// reverse the text after it or pass "vaw.exe.wav" off as a sound file. Letters of either
/// direction stay and order themselves. Pure; a clean name comes back untouched.
QString plainName(QString text);

} // namespace ostrane
