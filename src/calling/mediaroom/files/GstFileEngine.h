#pragma once

#include "calling/media/AudioFileEngine.h"

namespace ostrane {

/// Recordings on GStreamer: players on playbin, waveforms through decodebin. One per process.
class GstFileEngine final : public AudioFileEngine
{
public:
    static AudioFileEngine &shared();

    AudioFilePlayer *makePlayer(const QString &path, QObject *parent) override;
    WaveformReading readPeaks(const QString &path, int bins, const std::function<bool()> &cancelled) override;
};

} // namespace ostrane
