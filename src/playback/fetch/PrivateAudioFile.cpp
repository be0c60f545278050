/*
 * Keeps a download in a fresh temporary folder for as long as its object lives. write() is the way
 * to get one; when it throws, the half-made object is destroyed and takes along what it had put on
 * disk.
 */
#include "playback/fetch/PrivateAudioFile.h"

#include "foundation/core/Errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace ostrane {

PrivateAudioFile::PrivateAudioFile()
    : m_folder(QDir::tempPath() + u"/ostrane-audio-XXXXXX"_qs)
{
}

PrivateAudioFile::~PrivateAudioFile()
{
    // Runs before the destructor of m_folder, which then removes the folder itself.
    if (!m_path.isEmpty())
        QFile::remove(m_path);
}

std::unique_ptr<PrivateAudioFile> PrivateAudioFile::write(const QByteArray &bytes, const QString &baseName,
                                                          const QString &extension)
{
    const QString failed = QStringLiteral("The audio couldn’t be saved for playing.");
    std::unique_ptr<PrivateAudioFile> file(new PrivateAudioFile());
    if (!file->m_folder.isValid()
        || !QFile::setPermissions(file->m_folder.path(),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        throw ValidationError(failed);
    const QString path = file->m_folder.filePath(baseName + u'.' + extension);
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw ValidationError(failed);
    // Set only once this call has created the file: from here on a failed write leaves its removal
    // to the destructor.
    file->m_path = path;
    // The write is buffered, so an error such as a full disk may show only at the flush.
    if (out.write(bytes) != bytes.size() || !out.flush())
        throw ValidationError(failed);
    return file;
}

QString audioExtension(const QUrl &url, const QString &fallback)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9]{1,8}$"));
    const QString suffix = QFileInfo(url.path()).suffix();
    return plain.match(suffix).hasMatch() ? suffix : fallback;
}

} // namespace ostrane
