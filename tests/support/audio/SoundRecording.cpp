/*
 * Keeps parec running for the object's life and gathers its samples in one growing buffer, where a
 * byte's position is its time. Each query first takes over what has arrived, then measures blocks
 * of 20 ms. QProcess receives new output while the event loop runs, so a caller that polls must
 * let it run between queries. Nothing is dropped, so a time once found stays valid.
 */
#include "support/audio/SoundRecording.h"

#include "support/audio/PrivateSoundServer.h"

#include <algorithm>
#include <cmath>

namespace ostrane::test {

namespace {

constexpr int kMonitorRate = 16000;
constexpr qint64 kMonitorBlockMs = 20;
// 16 samples a millisecond for 20 ms at 2 bytes each: 640 bytes.
constexpr qsizetype kMonitorBlockBytes = kMonitorRate / 1000 * kMonitorBlockMs * 2;

} // namespace

SoundRecording::SoundRecording(PrivateSoundServer &server, const QString &source)
{
    m_recorder.start(QStringLiteral("parec"),
                     {u"--server="_qs + server.address(), u"--device="_qs + source, QStringLiteral("--raw"),
                      QStringLiteral("--format=s16le"), QStringLiteral("--channels=1"),
                      u"--rate="_qs + QString::number(kMonitorRate), QStringLiteral("--latency-msec=10")});
    m_recorder.waitForStarted(5000);
}

SoundRecording::~SoundRecording()
{
    m_recorder.kill();
    m_recorder.waitForFinished(2000);
}

void SoundRecording::read()
{
    m_pcm += m_recorder.readAllStandardOutput();
}

qint64 SoundRecording::elapsed()
{
    read();
    // 32000 bytes are 16000 samples, so 1000 ms.
    return m_pcm.size() / 2 * 1000 / kMonitorRate;
}

double SoundRecording::blockLevel(qsizetype at) const
{
    // The caller makes sure that a whole block lies in the buffer from `at` on, and that `at` is
    // even, so that it starts on a sample.
    const auto *samples = reinterpret_cast<const qint16 *>(m_pcm.constData() + at);
    double sum = 0;
    for (qsizetype i = 0; i < kMonitorBlockBytes / 2; ++i)
        sum += double(samples[i]) * double(samples[i]);
    const double rms = std::sqrt(sum / (double(kMonitorBlockBytes) / 2.0)) / 32768.0;
    return rms > 0 ? 20.0 * std::log10(rms) : -200.0;
}

std::optional<qint64> SoundRecording::firstBlock(qint64 from, const std::function<bool(double)> &matches)
{
    read();
    // A `from` of 5 ms starts at byte 160, and blocks are counted from there, not from multiples
    // of 20 ms. Doubling last keeps the offset even. A block still incomplete is left for a later
    // call.
    for (qsizetype at = from * kMonitorRate / 1000 * 2; at + kMonitorBlockBytes <= m_pcm.size();
         at += kMonitorBlockBytes) {
        if (matches(blockLevel(at)))
            return at / 2 * 1000 / kMonitorRate;
    }
    return std::nullopt;
}

std::optional<qint64> SoundRecording::lastBlock(qint64 from, qint64 to, const std::function<bool(double)> &matches)
{
    read();
    std::optional<qint64> last;
    // Only blocks that end by `to` count: from 0 to 50 ms, those at 0 and 20 are measured and the
    // one at 40 is not.
    const qsizetype end = std::min<qsizetype>(m_pcm.size(), to * kMonitorRate / 1000 * 2);
    for (qsizetype at = from * kMonitorRate / 1000 * 2; at + kMonitorBlockBytes <= end; at += kMonitorBlockBytes) {
        if (matches(blockLevel(at)))
            last = at / 2 * 1000 / kMonitorRate;
    }
    return last;
}

} // namespace ostrane::test
