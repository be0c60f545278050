/*
 * Carries one background waveform reading from its future to a callback on the watcher's thread.
 */
#include "playback/waveform/WaveformReader.h"

namespace ostrane {

WaveformReader::WaveformReader(const QString &path, int bins, std::function<void(const WaveformReading &)> done)
{
    QObject::connect(&m_watcher, &QFutureWatcherBase::finished, &m_watcher, [this, done = std::move(done)] {
        if (!m_watcher.isCanceled() && m_watcher.future().resultCount() > 0)
            done(m_watcher.result());
    });
    // Set after connecting, so a future that is already finished is still reported.
    m_watcher.setFuture(readWaveformPeaks(path, bins));
}

WaveformReader::~WaveformReader()
{
    // Disconnected first, so the cancel cannot lead to done.
    m_watcher.disconnect();
    m_watcher.cancel();
}

} // namespace ostrane
