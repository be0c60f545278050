/*
 * Reads and writes whole text files as UTF-8 for the desktop integration code, turning file
 * failures into ValidationError so that callers need no result checks.
 */
#include "platform/desktop/DesktopFiles.h"

#include "foundation/core/Errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace ostrane::DesktopFiles {

void write(const QString &path, const QString &text)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        throw ValidationError(QStringLiteral("Couldn't make the folder ") + folder + u'.');
    // The text goes to a temporary file that replaces the old one only in commit(), so a failed
    // write leaves the previous content in place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit())
        throw ValidationError(QStringLiteral("Couldn't write ") + path + QStringLiteral(": ") + file.errorString());
}

QString read(const QString &path)
{
    QFile file(path);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly))
        throw ValidationError(QStringLiteral("Couldn't read ") + path + QStringLiteral(": ") + file.errorString());
    return QString::fromUtf8(file.readAll());
}

} // namespace ostrane::DesktopFiles
