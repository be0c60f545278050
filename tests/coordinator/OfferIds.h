#pragma once

#include <QString>

namespace ostrane::test {

// Two offered calls' ids, as the calling endpoint lists them.
inline const QString kA = u"0A000000-0000-4000-8000-000000000001"_qs;
inline const QString kB = u"0B000000-0000-4000-8000-000000000002"_qs;

} // namespace ostrane::test
