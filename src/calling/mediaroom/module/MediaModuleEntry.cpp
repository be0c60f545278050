// The media module's entry points, which MediaModule looks up by name.

#include "calling/mediaroom/files/GstFileEngine.h"
#include "calling/mediaroom/room/GstRoomEngine.h"
#include "foundation/core/ModuleBuild.h"

#include <QtGlobal>

extern "C" {

/// The build this module belongs to: the app uses only a module of its own build (OwnModule).
Q_DECL_EXPORT const char *ostrane_module_build()
{
    return ostrane::kModuleBuild;
}

/// The process's media-room engine.
Q_DECL_EXPORT ostrane::MediaRoomEngine *ostrane_media_engine()
{
    return &ostrane::GstRoomEngine::shared();
}

/// The process's engine of recordings.
Q_DECL_EXPORT ostrane::AudioFileEngine *ostrane_media_audio_files()
{
    return &ostrane::GstFileEngine::shared();
}
}
