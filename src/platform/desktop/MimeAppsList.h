#pragma once

#include <QString>

#include <optional>

namespace ostrane::MimeAppsList {

/// The text of a mimeapps.list file with `desktopFile` as the default application of
/// `mimeType` in its [Default Applications] group (the group is added when missing, an earlier
/// default of that type replaced); every other line stays as it was. Pure; any thread.
QString withDefault(const QString &text, const QString &mimeType, const QString &desktopFile);

/// The first default application the text names for the type; none when it names none.
std::optional<QString> defaultFor(const QString &text, const QString &mimeType);

} // namespace ostrane::MimeAppsList
