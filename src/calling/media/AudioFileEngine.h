#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QObject;

namespace ostrane {

class AudioFilePlayer;

/// A recording's waveform: per audio channel, `bins` loudness values from 0 to 1 evenly over
/// the whole recording; the loudest point of the file is 1.
using ChannelPeaks = QList<QList<float>>;

/// What reading a recording's waveform gave.
struct WaveformReading {
    /// None when the file holds no audio that could be decoded, or the reading was cancelled.
    std::optional<ChannelPeaks> peaks;
    /// Why there are no peaks ("The audio file could not be read."); empty with peaks, and
    /// after a cancel.
    QString problem;
};

/// Playback of recordings and the reading of their waveforms, on GStreamer. The app loads it
/// from the media module when a recording is first played (AudioFiles); tests link it directly.
class AudioFileEngine
{
public:
    virtual ~AudioFileEngine() = default;

    /// A player of the file, paused at its start.
    virtual AudioFilePlayer *makePlayer(const QString &path, QObject *parent) = 0;
    /// Decodes the file at a low fixed rate and reduces it on the fly (frames in runs, never the
    /// whole signal in memory). No peaks when the file cannot be decoded or holds no audio; all
    /// zeros when it is silent. `cancelled` is asked between decoded buffers: once it says so,
    /// the decoding stops and the reading gives neither peaks nor a problem. Blocks while it
    /// decodes: call it off the main thread. Any thread.
    virtual WaveformReading readPeaks(const QString &path, int bins, const std::function<bool()> &cancelled) = 0;
};

} // namespace ostrane
