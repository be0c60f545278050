// The media module's entry points, which MediaModule looks up by name.

#include "calling/media/MediaModuleBuild.h"
#include "calling/mediaroom/GstFileEngine.h"
#include "calling/mediaroom/GstRoomEngine.h"

#include <QtGlobal>

#include <cstring>

namespace {

bool ofThisBuild(const char *build)
{
    return build && std::strcmp(build, ostrane::kMediaModuleBuild) == 0;
}

} // namespace

extern "C" {

/// The build this module belongs to: the app uses only a module of its own build.
Q_DECL_EXPORT const char *ostrane_media_build()
{
    return ostrane::kMediaModuleBuild;
}

/// The process's media-room engine, or nothing when `build` is not this module's build.
Q_DECL_EXPORT ostrane::MediaRoomEngine *ostrane_media_engine(const char *build)
{
    return ofThisBuild(build) ? &ostrane::GstRoomEngine::shared() : nullptr;
}

/// The process's engine of recordings, or nothing when `build` is not this module's build.
Q_DECL_EXPORT ostrane::AudioFileEngine *ostrane_media_audio_files(const char *build)
{
    return ofThisBuild(build) ? &ostrane::GstFileEngine::shared() : nullptr;
}
}
