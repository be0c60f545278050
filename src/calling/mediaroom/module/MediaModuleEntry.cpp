// The calling module's two entry points, which MediaModule looks up by name.

#include "calling/media/MediaModuleBuild.h"
#include "calling/mediaroom/GstRoomEngine.h"

#include <QtGlobal>

#include <cstring>

extern "C" {

/// The build this module belongs to: the app uses only a module of its own build.
Q_DECL_EXPORT const char *ostrane_media_build()
{
    return ostrane::kMediaModuleBuild;
}

/// The process's media-room engine, or nothing when `build` is not this module's build.
Q_DECL_EXPORT ostrane::MediaRoomEngine *ostrane_media_engine(const char *build)
{
    if (!build || std::strcmp(build, ostrane::kMediaModuleBuild) != 0)
        return nullptr;
    return &ostrane::GstRoomEngine::shared();
}
}
