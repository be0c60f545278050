#pragma once

#include "calling/media/AudioFileEngine.h"
#include "history/transcript/TranscriptPage.h"

#include <QFuture>
#include <QList>
#include <QString>

#include <optional>

namespace ostrane {

/// The recording's waveform (AudioFileEngine::readPeaks) on a pooled thread at a low priority.
/// Cancelling the future stops the decoding; a cancelled future has no result. Main thread.
QFuture<WaveformReading> readWaveformPeaks(const QString &path, int bins);

/// `count` values of `values` for a lane: the largest of each of `count` slices (every slice
/// holds at least one value, so values repeat when `count` is larger); zeros for no values.
QList<float> downsamplePeaks(const QList<float> &values, int count);

/// How many lanes the player draws: without peaks one per speaker up to two; one for a
/// recording of one channel; else one per speaker on a channel that has peaks, at least one.
int laneCount(const std::optional<ChannelPeaks> &peaks, const QList<TranscriptPage::Speaker> &speakers);

} // namespace ostrane
