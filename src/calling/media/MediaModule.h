#pragma once

#include <QString>

namespace ostrane {

class MediaRoomEngine;

/// The module that holds the media-room engine (GStreamer's WebRTC stack, libnice, the
/// signalling wire), so that starting the app loads none of it. Loaded with the first call.
namespace media_module {

/// The module's file name.
QString fileName();

/// The engine of the module in `directory` (the app passes its own). Throws MediaRoomError with
/// the reason when the module is missing, does not load, or belongs to another build. Loading
/// again returns the same engine.
MediaRoomEngine &load(const QString &directory);

} // namespace media_module

} // namespace ostrane
