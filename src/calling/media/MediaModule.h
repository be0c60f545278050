#pragma once

#include <QString>

namespace ostrane {

class AudioFileEngine;
class MediaRoomEngine;

/// The module that holds everything on GStreamer: the media-room engine (with GStreamer's WebRTC
/// stack, libnice and the signalling wire) and the playback of recordings, so that starting the
/// app loads none of it. Loaded with the first call or the first recording played.
namespace media_module {

/// The module's file name.
QString fileName();

/// The media-room engine of the module in `directory` (the app passes its own). Throws
/// MediaRoomError with the reason when the module is missing, does not load, or belongs to
/// another build. Loading again returns the same engine.
MediaRoomEngine &load(const QString &directory);
/// The module's engine of recordings, loaded as `load` does.
AudioFileEngine &loadAudioFiles(const QString &directory);

} // namespace media_module

} // namespace ostrane
