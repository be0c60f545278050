#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QString>

namespace ostrane::test {

/// A file of the build folder, named relative to the folder the test runners sit in. Programs
/// and folders the tests need are compiled in as such relative names, never as absolute
/// folders, so that every checkout compiles the same bytes and shares the compiler cache.
inline QString buildPath(const char *relative)
{
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QString::fromUtf8(relative));
}

} // namespace ostrane::test
