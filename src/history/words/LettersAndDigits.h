#pragma once

#include <QString>

namespace ostrane {

/// The text's letters and decimal digits (of every script), in order; everything else goes.
/// The transcript's find compares words reduced this way.
QString lettersAndDigits(const QString &text);

} // namespace ostrane
