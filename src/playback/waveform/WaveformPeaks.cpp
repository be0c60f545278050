#include "playback/waveform/WaveformPeaks.h"

#include <QAudioBuffer>
#include <QAudioDecoder>
#include <QEventLoop>
#include <QThread>
#include <QThreadPool>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>

namespace ostrane {

namespace {

/// Frames folded into one value while decoding: keeps an hour of audio in a few hundred kB.
constexpr qsizetype kFramesPerRun = 256;

/// One sample of a frame as a level from 0 to 1.
float sampleLevel(const QAudioBuffer &buffer, qsizetype index)
{
    switch (buffer.format().sampleFormat()) {
    case QAudioFormat::Float:
        return std::fabs(buffer.constData<float>()[index]);
    case QAudioFormat::Int16:
        return std::fabs(float(buffer.constData<qint16>()[index])) / 32768.0f;
    case QAudioFormat::Int32:
        return float(std::fabs(double(buffer.constData<qint32>()[index])) / 2147483648.0);
    case QAudioFormat::UInt8:
        return std::fabs(float(buffer.constData<quint8>()[index]) - 128.0f) / 128.0f;
    default:
        return 0;
    }
}

/// The running reduction: per channel, the loudest level of every run of frames.
struct RunPeaks {
    QList<QList<float>> runs;
    qsizetype framesInRun = 0;

    void add(const QAudioBuffer &buffer)
    {
        const int channels = buffer.format().channelCount();
        if (channels <= 0)
            return;
        if (runs.isEmpty())
            runs.resize(channels);
        const qsizetype frames = buffer.frameCount();
        for (qsizetype f = 0; f < frames; ++f) {
            if (framesInRun == 0)
                for (QList<float> &channel : runs)
                    channel.append(0);
            for (int c = 0; c < std::min<int>(channels, int(runs.size())); ++c)
                runs[c].last() = std::max(runs[c].last(), std::min(1.0f, sampleLevel(buffer, f * channels + c)));
            framesInRun = (framesInRun + 1) % kFramesPerRun;
        }
    }
};

} // namespace

std::optional<ChannelPeaks> waveformPeaks(const QString &path, int bins)
{
    QAudioDecoder decoder;
    RunPeaks reduced;
    bool failed = false;
    QEventLoop loop;
    QObject::connect(&decoder, &QAudioDecoder::bufferReady, &loop, [&] { reduced.add(decoder.read()); });
    QObject::connect(&decoder, &QAudioDecoder::finished, &loop, &QEventLoop::quit);
    QObject::connect(&decoder, qOverload<QAudioDecoder::Error>(&QAudioDecoder::error), &loop, [&] {
        failed = true;
        loop.quit();
    });
    decoder.setSource(QUrl::fromLocalFile(path));
    decoder.start();
    if (decoder.error() == QAudioDecoder::NoError && !failed)
        loop.exec();
    decoder.stop();
    if ((failed && reduced.runs.isEmpty()) || reduced.runs.isEmpty() || reduced.runs.first().isEmpty())
        return std::nullopt;

    const qsizetype total = reduced.runs.first().size();
    const qsizetype n = std::max(bins, 0);
    ChannelPeaks peaks(reduced.runs.size(), QList<float>(n, 0.0f));
    float loudest = 0;
    for (qsizetype c = 0; c < reduced.runs.size(); ++c)
        for (qsizetype i = 0; i < total && n > 0; ++i) {
            const qsizetype bin = std::min(i * n / total, n - 1);
            peaks[c][bin] = std::max(peaks[c][bin], reduced.runs[c][i]);
            loudest = std::max(loudest, peaks[c][bin]);
        }
    if (loudest > 0)
        for (QList<float> &channel : peaks)
            for (float &value : channel)
                value /= loudest;
    return peaks;
}

QFuture<std::optional<ChannelPeaks>> readWaveformPeaks(const QString &path, int bins)
{
    return QtConcurrent::run(QThreadPool::globalInstance(), [path, bins] {
        QThread::currentThread()->setPriority(QThread::LowPriority);
        return waveformPeaks(path, bins);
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
    const auto onChannels = std::count_if(speakers.cbegin(), speakers.cend(), [&](const TranscriptPage::Speaker &s) {
        return s.channel >= 0 && s.channel < peaks->size();
    });
    return std::max<int>(1, int(onChannels));
}

} // namespace ostrane
