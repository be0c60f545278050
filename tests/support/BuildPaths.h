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

/// A file of the checkout, named relative to its root. The root comes from the test's
/// environment (set by CTest), never from the compiled code: a compile result the cache shares
/// between checkouts carries the paths of whichever checkout compiled it first, so a path
/// compiled in (__FILE__, and with it QFINDTESTDATA) may name a folder that is long gone.
inline QString sourcePath(const QString &relative)
{
    return QDir(qEnvironmentVariable("OSTRANE_TEST_SOURCE_DIR")).absoluteFilePath(relative);
}

} // namespace ostrane::test
