#pragma once

#include "history/transcript/TranscriptPage.h"

#include <QFuture>
#include <QList>
#include <QString>

#include <optional>

namespace ostrane {

/// A recording's waveform: per audio channel, `bins` loudness values from 0 to 1 evenly over
/// the whole recording; the loudest point of the file is 1.
using ChannelPeaks = QList<QList<float>>;

/// Decodes the audio file and reduces it on the fly (frames in runs, never the whole signal in
/// memory). None when the file cannot be decoded or holds no audio; all zeros when it is
/// silent. Blocks while it decodes: call it off the main thread.
std::optional<ChannelPeaks> waveformPeaks(const QString &path, int bins);
/// waveformPeaks on a pooled thread at a low priority.
QFuture<std::optional<ChannelPeaks>> readWaveformPeaks(const QString &path, int bins);

/// `count` values of `values` for a lane: the largest of each of `count` slices (every slice
/// holds at least one value, so values repeat when `count` is larger); zeros for no values.
QList<float> downsamplePeaks(const QList<float> &values, int count);

/// How many lanes the player draws: without peaks one per speaker up to two; one for a
/// recording of one channel; else one per speaker on a channel that has peaks, at least one.
int laneCount(const std::optional<ChannelPeaks> &peaks, const QList<TranscriptPage::Speaker> &speakers);

} // namespace ostrane
