#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

namespace ostrane {

/// A downloaded recording on disk while it plays: one file (mode 0600) in a folder of its own
/// that only the user can open (0700), both removed when the object goes.
class PrivateAudioFile
{
public:
    /// Writes `bytes` as "<baseName>.<extension>" in a new private folder; throws
    /// ValidationError when that fails.
    static std::unique_ptr<PrivateAudioFile> write(const QByteArray &bytes, const QString &baseName,
                                                   const QString &extension);
    ~PrivateAudioFile();

    PrivateAudioFile(const PrivateAudioFile &) = delete;
    PrivateAudioFile &operator=(const PrivateAudioFile &) = delete;

    QString path() const { return m_path; }
    QString folder() const { return m_folder.path(); }

private:
    PrivateAudioFile();

    QTemporaryDir m_folder;
    QString m_path;
};

/// The audio type a media address names by the extension of its path ("wav"), or `fallback`
/// when it names none or one that is not 1 to 8 ASCII letters and digits.
QString audioExtension(const QUrl &url, const QString &fallback = QStringLiteral("mp3"));

} // namespace ostrane
