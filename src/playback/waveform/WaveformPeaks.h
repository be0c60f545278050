#pragma once

#include "history/transcript/TranscriptPage.h"

#include <QFuture>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace ostrane {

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

/// Decodes the audio file with GStreamer at a low fixed rate and reduces it on the fly (frames
/// in runs, never the whole signal in memory). No peaks when the file cannot be decoded or
/// holds no audio; all zeros when it is silent. `cancelled` is asked between decoded buffers:
/// once it says so, the decoding stops and the reading gives neither peaks nor a problem.
/// Blocks while it decodes: call it off the main thread.
WaveformReading waveformPeaks(const QString &path, int bins, const std::function<bool()> &cancelled = {});
/// waveformPeaks on a pooled thread at a low priority. Cancelling the future stops the
/// decoding; a cancelled future has no result.
QFuture<WaveformReading> readWaveformPeaks(const QString &path, int bins);

/// `count` values of `values` for a lane: the largest of each of `count` slices (every slice
/// holds at least one value, so values repeat when `count` is larger); zeros for no values.
QList<float> downsamplePeaks(const QList<float> &values, int count);

/// How many lanes the player draws: without peaks one per speaker up to two; one for a
/// recording of one channel; else one per speaker on a channel that has peaks, at least one.
int laneCount(const std::optional<ChannelPeaks> &peaks, const QList<TranscriptPage::Speaker> &speakers);

} // namespace ostrane
