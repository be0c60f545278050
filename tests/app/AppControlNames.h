#pragma once

#include <QString>

namespace ostrane::test {

/// What the sign-in's username field says to a screen reader.
inline const QString kUsernameField = QStringLiteral("Email or username");

} // namespace ostrane::test
