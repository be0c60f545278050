#pragma once

#include "playback/fetch/RecordingFetch.h"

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
    /// (no folders, no leading dots, no control or direction-override characters), else
    /// "recording-<call id>"; its type the one the download holds (its first bytes, else its
    /// Content-Type), else the name's or the link's audio type, else mp3.
    static QString recordingFileName(const FetchedAudio &audio, const QString &callId);

private:
    QString m_path;
};

} // namespace ostrane
