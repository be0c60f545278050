/*
 * Removes the photo's folder together with the object that owns it.
 */
#include "dialer/fax/FaxPhotoSource.h"

#include <QDir>

namespace ostrane {

FaxPhotoSource::FaxPhotoSource(QString file, QString directory)
    : m_file(std::move(file))
    , m_directory(std::move(directory))
{
}

FaxPhotoSource::~FaxPhotoSource()
{
    // An empty path would make QDir mean the current directory, and its contents would be deleted.
    if (!m_directory.isEmpty())
        QDir(m_directory).removeRecursively();
}

} // namespace ostrane
