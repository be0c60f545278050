/*
 * Reads a recording's waveform on a pooled thread and fits the values to the lanes that draw them.
 * The reading polls its promise for a cancel while it decodes; the other functions are plain
 * calculations.
 */
#include "playback/waveform/WaveformPeaks.h"

#include "playback/engine/AudioFiles.h"

#include <QPromise>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace ostrane {

QFuture<WaveformReading> readWaveformPeaks(const QString &path, int bins)
{
    QString problem;
    AudioFileEngine *engine = AudioFiles::engine(problem);
    // Without an engine the caller gets a finished future carrying the problem, so it handles one
    // kind of answer.
    if (!engine)
        return QtFuture::makeReadyFuture(WaveformReading{std::nullopt, problem});
    return QtConcurrent::run(QThreadPool::globalInstance(), [engine, path, bins](QPromise<WaveformReading> &promise) {
        QThread::currentThread()->setPriority(QThread::LowPriority);
        WaveformReading reading = engine->readPeaks(path, bins, [&promise] { return promise.isCanceled(); });
        if (!promise.isCanceled())
            promise.addResult(std::move(reading));
    });
}

QList<float> downsamplePeaks(const QList<float> &values, int count)
{
    if (count <= 0)
        return {};
    const qsizetype n = values.size();
    if (n == 0)
        return QList<float>(count, 0.0f);
    QList<float> out;
    out.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        // Five values in two slices give 0–2 and 2–5; two values in four give 0, 0, 1, 1. The max
        // with start + 1 keeps a slice from being empty, which max_element could not be
        // dereferenced for.
        const qsizetype start = n * i / count;
        const qsizetype end = std::min(std::max(start + 1, n * (i + 1) / count), n);
        out.append(*std::max_element(values.cbegin() + start, values.cbegin() + end));
    }
    return out;
}

int laneCount(const std::optional<ChannelPeaks> &peaks, const QList<TranscriptPage::Speaker> &speakers)
{
    if (!peaks)
        return speakers.size() < 2 ? 1 : 2;
    if (peaks->size() == 1)
        return 1;
    // Speakers on a channel without peaks get no lane: with two channels, speakers on 0 and -1
    // give one.
    const auto onChannels = std::count_if(speakers.cbegin(), speakers.cend(), [&](const TranscriptPage::Speaker &s) {
        return s.channel >= 0 && s.channel < peaks->size();
    });
    return std::max<int>(1, int(onChannels));
}

} // namespace ostrane
