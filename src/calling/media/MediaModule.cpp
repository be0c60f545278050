#include "calling/media/MediaModule.h"

#include "calling/media/AudioFileEngine.h"
#include "calling/media/MediaModuleBuild.h"
#include "calling/media/MediaRoomEngine.h"
#include "calling/media/MediaRoomError.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcMediaModule, "ostrane.calling.media.module")

namespace ostrane::media_module {

namespace {

using BuildEntry = const char *(*)();

[[noreturn]] void fail(const QString &reason)
{
    qCWarning(lcMediaModule).noquote() << reason;
    throw MediaRoomError(MediaRoomError::Kind::mediaFailure, reason);
}

/// The engine the module's entry point of that name gives for this build.
template<typename Engine>
Engine &engineOf(const QString &directory, const char *entryName)
{
    const QString path = QDir(directory).absoluteFilePath(fileName());
    if (!QFileInfo::exists(path))
        fail(u"The media module %1 is missing."_qs.arg(path));
    // Only this file: no search of the library path, which outside settings could steer.
    QLibrary library(path);
    if (!library.load())
        fail(u"The media module %1 could not be loaded: %2"_qs.arg(path, library.errorString()));
    using EngineEntry = Engine *(*)(const char *build);
    const auto build = reinterpret_cast<BuildEntry>(library.resolve("ostrane_media_build"));
    const auto entry = reinterpret_cast<EngineEntry>(library.resolve(entryName));
    if (!build || !entry)
        fail(u"The file %1 is not the media module."_qs.arg(path));
    Engine *engine = entry(kMediaModuleBuild);
    if (!engine)
        fail(u"The media module %1 belongs to another build (%2; this app is %3)."_qs.arg(
            path, QString::fromUtf8(build()), QString::fromUtf8(kMediaModuleBuild)));
    return *engine;
}

} // namespace

QString fileName()
{
    return QStringLiteral("ostrane_media.so");
}

MediaRoomEngine &load(const QString &directory)
{
    return engineOf<MediaRoomEngine>(directory, "ostrane_media_engine");
}

AudioFileEngine &loadAudioFiles(const QString &directory)
{
    return engineOf<AudioFileEngine>(directory, "ostrane_media_audio_files");
}

} // namespace ostrane::media_module
