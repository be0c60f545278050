#pragma once

#include <QString>

namespace ostrane {

/// One photo file and the folder made to hold it; the folder, with everything in it, is removed
/// when the source goes (a folder already gone is no failure).
class FaxPhotoSource
{
public:
    FaxPhotoSource(QString file, QString directory);
    ~FaxPhotoSource();
    FaxPhotoSource(const FaxPhotoSource &) = delete;
    FaxPhotoSource &operator=(const FaxPhotoSource &) = delete;

    const QString &file() const { return m_file; }
    const QString &directory() const { return m_directory; }

private:
    QString m_file;
    QString m_directory;
};

} // namespace ostrane
