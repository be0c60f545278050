#pragma once

#include <QString>

class QObject;

namespace ostrane {

class AudioFileEngine;
class AudioFilePlayer;

/// The process's engine of recordings: the media module's, loaded from beside the app when a
/// recording is first played or its waveform read, so that starting the app loads no GStreamer.
/// Main thread.
class AudioFiles
{
public:
    /// The engine, or none with the reason in `problem` when the module cannot be used.
    static AudioFileEngine *engine(QString &problem);
    /// Makes `engine` the process's one (tests, which link it).
    static void use(AudioFileEngine &engine);
    /// A player of the file, paused at its start. Without an engine, one that fails with the
    /// reason once asked to play.
    static AudioFilePlayer *player(const QString &path, QObject *parent);
};

} // namespace ostrane
