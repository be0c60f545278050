#pragma once

#include <QString>

namespace ostrane::DesktopFiles {

/// Replaces the file with the text (UTF-8) in one step, making its folder when missing.
/// Throws ValidationError with the file system's reason when that fails.
void write(const QString &path, const QString &text);

/// The file's text; empty when it does not exist. Throws ValidationError when it cannot be read.
QString read(const QString &path);

} // namespace ostrane::DesktopFiles
