#include "transcript/downloads/DownloadsFolder.h"

#include "foundation/core/PathSegment.h"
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
    if (m_path.isEmpty() || !QFileInfo(m_path).isDir())
        return fail(QStringLiteral("There is no Downloads folder."));
    const QFileInfo info(name);
    const QString extension = info.suffix();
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
        if (file.error() != QFileDevice::OpenError || !file.exists())
            return fail(file.errorString());
    }
    if (!file.isOpen())
        return fail(QStringLiteral("Every free name is taken."));
    if (file.write(bytes) != bytes.size() || !file.flush()) {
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

QString DownloadsFolder::recordingFileName(const QUrl &link, const QString &callId)
{
    QString fallback = u"recording-"_qs + pathSegment(callId) + u".mp3"_qs;
    const QUrlQuery query(link);
    if (!query.hasQueryItem(u"filename"_qs))
        return fallback;
    QString name = query.queryItemValue(u"filename"_qs, QUrl::FullyDecoded);
    name = name.mid(name.lastIndexOf(u'/') + 1);
    name = name.mid(name.lastIndexOf(u'\\') + 1);
    static const QRegularExpression unsafe(QStringLiteral("[\\x{0000}-\\x{001F}\\x{007F}:*?\"<>|]"));
    name.remove(unsafe);
    while (name.startsWith(u'.') || name.startsWith(u' '))
        name.remove(0, 1);
    name = name.trimmed().left(120);
    if (name.isEmpty())
        return fallback;
    // Keep the file an audio file: a name without an audio type gets the link's.
    static const QRegularExpression audio(QStringLiteral("\\.(mp3|wav|opus|ogg|oga|m4a|aac|flac|webm)$"),
                                          QRegularExpression::CaseInsensitiveOption);
    if (!audio.match(name).hasMatch()) {
        const QString linkType = QFileInfo(link.path()).suffix().toLower();
        name += u'.' + (audio.match(u'.' + linkType).hasMatch() ? linkType : u"mp3"_qs);
    }
    return name;
}

} // namespace ostrane
