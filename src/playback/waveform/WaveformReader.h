#pragma once

#include "playback/waveform/WaveformPeaks.h"

#include <QFutureWatcher>

#include <functional>

namespace ostrane {

/// One file's waveform being read on a pooled thread for the player that owns it. Going away (a
/// stop, the next item) cancels the decoding, and `done` never runs after that.
class WaveformReader
{
public:
    /// Starts reading; `done` runs on the creating thread with what the reading gave.
    WaveformReader(const QString &path, int bins, std::function<void(const WaveformReading &)> done);
    ~WaveformReader();

    WaveformReader(const WaveformReader &) = delete;
    WaveformReader &operator=(const WaveformReader &) = delete;

private:
    QFutureWatcher<WaveformReading> m_watcher;
};

} // namespace ostrane
