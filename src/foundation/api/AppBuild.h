#pragma once

#include <QString>

#include <optional>

namespace ostrane {

/// The build of the running application as the server knows it: "mac/" and the bundle's
/// CFBundleVersion when that is one to ten digits without a leading zero; none otherwise.
/// The server keys builds by that prefix whatever desktop the client runs on. Computed once.
std::optional<QString> appBuild();

/// The rule of appBuild() for a given bundle version.
std::optional<QString> appBuildFrom(const QString &bundleVersion);

} // namespace ostrane
