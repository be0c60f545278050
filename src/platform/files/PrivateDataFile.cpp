/*
 * Keeps one file under the app's data folder, readable and writable by its owner alone. The
 * constructor settles both paths once; if it refuses a name they stay empty, and read(), write()
 * and remove() each test for that before touching the disk.
 */
#include "platform/files/PrivateDataFile.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>

Q_LOGGING_CATEGORY(lcPrivateData, "ostrane.platform.privatedata")

namespace ostrane {

namespace {

constexpr QFileDevice::Permissions kOwnerFolder =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
constexpr QFileDevice::Permissions kOwnerFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

} // namespace

PrivateDataFile::PrivateDataFile(const QString &folderName, const QString &fileName)
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (base.isEmpty() || !isPlainName(folderName) || !isPlainName(fileName))
        return;
    m_folder = QDir(base).filePath(folderName);
    m_path = QDir(m_folder).filePath(fileName);
}

bool PrivateDataFile::isPlainName(const QString &name)
{
    // The first character may not be a dot, which rules out "..", and no separator is allowed, so
    // a name cannot lead out of its folder.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_-][A-Za-z0-9._-]{0,127}$"));
    return plain.match(name).hasMatch();
}

std::optional<QByteArray> PrivateDataFile::read() const
{
    if (m_path.isEmpty())
        return std::nullopt;
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

bool PrivateDataFile::write(const QByteArray &bytes) const
{
    if (m_path.isEmpty())
        return false;
    // The folder is the person's alone before anything is written into it, so the file is never
    // readable by others, not even for the moment before its own permissions are set.
    if (!QDir().mkpath(m_folder) || !QFile::setPermissions(m_folder, kOwnerFolder)) {
        qCWarning(lcPrivateData).noquote() << "the folder" << m_folder << "could not be made private";
        return false;
    }
    QSaveFile file(m_path);
    // A short write counts as a failure too. Without commit() QSaveFile drops its temporary file,
    // and the earlier content stays.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        qCWarning(lcPrivateData).noquote() << "the file" << m_path << "could not be written:" << file.errorString();
        return false;
    }
    // This has to follow commit(), because on a first write there is no file at the path until
    // then.
    return QFile::setPermissions(m_path, kOwnerFile);
}

void PrivateDataFile::remove() const
{
    if (!m_path.isEmpty())
        QFile::remove(m_path);
}

} // namespace ostrane
