/*
 * Loads one shared library by directory and turns its named entry points into engine references.
 * Both loaders share one template, so a failed load ends the same way for either: the reason is
 * logged and then thrown as a MediaRoomError of kind mediaFailure.
 */
#include "calling/media/MediaModule.h"

#include "calling/media/AudioFileEngine.h"
#include "calling/media/MediaRoomEngine.h"
#include "calling/media/MediaRoomError.h"
#include "foundation/core/OwnModule.h"

#include <QDir>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcMediaModule, "ostrane.calling.media.module")

namespace ostrane::media_module {

namespace {

/// The engine the module's entry point of that name gives.
template<typename Engine>
Engine &engineOf(const QString &directory, const char *entryName)
{
    const own_module::Entry entry =
        own_module::load(QStringLiteral("media module"), QDir(directory).absoluteFilePath(fileName()), entryName);
    if (!entry.function) {
        qCWarning(lcMediaModule).noquote() << entry.error;
        throw MediaRoomError(MediaRoomError::Kind::mediaFailure, entry.error);
    }
    using EngineEntry = Engine *(*)();
    // The entry is an untyped function pointer, so nothing checks this cast: the Engine argument
    // and the entry name must match what the module exports, and the entry must return a non-null
    // pointer.
    return *reinterpret_cast<EngineEntry>(entry.function)();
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
