#pragma once

#include <QString>

namespace ostrane::logind {

/// The login manager's names on the system bus.
inline const QString service = QStringLiteral("org.freedesktop.login1");
inline const QString path = QStringLiteral("/org/freedesktop/login1");
inline const QString managerInterface = QStringLiteral("org.freedesktop.login1.Manager");

} // namespace ostrane::logind
