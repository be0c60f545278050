#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace ostrane {

class MacToasts;

/// Saves downloads (recordings, transcripts) into the user's Downloads folder.
class DownloadsFolder
{
public:
    /// The Downloads folder: `folder` when given (tests), else the desktop's.
    explicit DownloadsFolder(QString folder = {});

    QString path() const { return m_path; }

    /// Writes `bytes` under `name`, or "name 2.ext", "name 3.ext" … when a file of that name
    /// exists; the file is created exclusively, so a file that appears meanwhile is never
    /// overwritten. Says "Saved <name> to Downloads." or why it could not as a toast, and a
    /// missing Downloads folder too. Returns the path written, empty on failure.
    QString save(const QByteArray &bytes, const QString &name, MacToasts *toasts) const;

    /// The name a recording is saved under: the base name of the link's "filename" query item
    /// (no folders, no leading dots, no control characters, the audio type kept), else
    /// "recording-<call id>.mp3".
    static QString recordingFileName(const QUrl &link, const QString &callId);

private:
    QString m_path;
};

} // namespace ostrane
