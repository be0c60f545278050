/*
 * Writes bytes to a new file in one folder and works out the file name for a recording. save()
 * tries numbered names until an exclusive create succeeds, then reports by toast and returned
 * path. It uses the name as given; stripping folders and reserved characters from a link's name is
 * done in recordingFileName(), which therefore comes first for recordings.
 */
#include "transcript/downloads/DownloadsFolder.h"

#include "foundation/core/PathSegment.h"
#include "foundation/core/PlainName.h"
#include "playback/fetch/AudioFileType.h"
#include "ui/toasts/MacToasts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrlQuery>

namespace ostrane {

DownloadsFolder::DownloadsFolder(QString folder)
    : m_path(folder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::DownloadLocation) : std::move(folder))
{
}

QString DownloadsFolder::save(const QByteArray &bytes, const QString &name, MacToasts *toasts) const
{
    const auto fail = [&](const QString &reason) {
        if (toasts)
            toasts->show(u"Couldn’t save "_qs + name + u". "_qs + reason, true, MacToasts::UndoAction{});
        return QString();
    };
    // A missing folder is reported, not created.
    if (m_path.isEmpty() || !QFileInfo(m_path).isDir())
        return fail(QStringLiteral("There is no Downloads folder."));
    const QFileInfo info(name);
    const QString extension = info.suffix();
    // The suffix is what follows the last dot, and the extra 1 drops that dot: "talk.tar.gz" has
    // base "talk.tar", so its second try is "talk.tar 2.gz".
    const QString base = extension.isEmpty() ? name : name.left(name.size() - extension.size() - 1);
    const QDir folder(m_path);
    QFile file;
    for (int counter = 1; counter < 10000; ++counter) {
        const QString candidate = counter == 1
            ? name
            : base + u' ' + QString::number(counter) + (extension.isEmpty() ? QString() : u'.' + extension);
        file.setFileName(folder.filePath(candidate));
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            break;
        // Only an open error with the file present means the name is taken. Other errors, such as
        // a folder without write permission, would repeat for every name, so the search stops at
        // once.
        if (file.error() != QFileDevice::OpenError || !file.exists())
            return fail(file.errorString());
    }
    if (!file.isOpen())
        return fail(QStringLiteral("Every free name is taken."));
    // write() may only fill a buffer; flush() brings out errors such as a full disk while the file
    // can still be removed.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        // Read before remove(), which resets the file's error.
        const QString reason = file.errorString();
        file.remove();
        return fail(reason);
    }
    file.close();
    if (toasts)
        toasts->show(u"Saved "_qs + QFileInfo(file.fileName()).fileName() + u" to Downloads."_qs, false,
                     MacToasts::UndoAction{});
    return file.fileName();
}

QString DownloadsFolder::recordingFileName(const FetchedAudio &audio, const QString &callId)
{
    // Decoding comes first because it can turn %2F into a slash that the next line has to cut at.
    // Without a separator lastIndexOf() gives -1, and mid(0) keeps the whole name.
    QString name = QUrlQuery(audio.url).queryItemValue(u"filename"_qs, QUrl::FullyDecoded);
    name = name.mid(name.lastIndexOf(u'/') + 1);
    name = name.mid(name.lastIndexOf(u'\\') + 1);
    static const QRegularExpression unsafe(QStringLiteral("[:*?\"<>|]"));
    name = plainName(std::move(name)).remove(unsafe);
    // Runs after the removal above, which can bring a dot to the front: "?.mp3" becomes ".mp3"
    // here.
    while (name.startsWith(u'.') || name.startsWith(u' '))
        name.remove(0, 1);
    // The cut can take the extension off; the type is then appended at the end.
    name = name.trimmed().left(120);
    if (name.isEmpty())
        name = u"recording-"_qs + pathSegment(callId);
    // The file is named after what it holds; a name without an audio type gets that type, so the
    // saved file stays an audio file whatever the link calls it.
    const QString extension = QFileInfo(name).suffix();
    const bool audioName = AudioFileType::isAudioExtension(extension);
    const QString linkType = QFileInfo(audio.url.path()).suffix().toLower();
    const QString type = AudioFileType::of(audio.bytes, audio.contentType)
                             .value_or(audioName ? extension.toLower()
                                                 : (AudioFileType::isAudioExtension(linkType) ? linkType : u"mp3"_qs));
    if (audioName && AudioFileType::fits(extension, type))
        return name;
    // Only an audio extension is replaced: for type mp3, "call.wav" becomes "call.mp3" if the two
    // do not fit, while "call.v2" becomes "call.v2.mp3".
    if (audioName)
        name.chop(extension.size() + 1);
    return name + u'.' + type;
}

} // namespace ostrane
