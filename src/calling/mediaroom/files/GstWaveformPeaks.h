#pragma once

#include "calling/media/AudioFileEngine.h"

namespace ostrane {

/// A recording's waveform read with GStreamer (AudioFileEngine::readPeaks).
WaveformReading waveformPeaks(const QString &path, int bins, const std::function<bool()> &cancelled = {});

} // namespace ostrane
