/*
 * Renders a whole tone list into memory, then lets an audio sink pull it from m_buffer while it
 * plays. The buffer must therefore stay open and unchanged until the sink has stopped.
 */
#include "calling/audio/ToneEngine.h"

#include <QAudioSink>
#include <QMediaDevices>

#include <algorithm>
#include <cmath>

namespace ostrane {

ToneEngine::ToneEngine(QAudioDevice device, QObject *parent)
    : QObject(parent)
    , m_device(device.isNull() ? QMediaDevices::defaultAudioOutput() : std::move(device))
{
}

ToneEngine::~ToneEngine()
{
    // Members are destroyed in reverse order, m_buffer before m_sink, so the sink is stopped here
    // while its source still exists.
    stop();
}

bool ToneEngine::start(const QList<Tone> &tones, double level)
{
    if (m_device.isNull())
        return false;
    QAudioFormat format = m_device.preferredFormat();
    if (format.channelCount() <= 0 || format.sampleRate() <= 0)
        return false;
    format.setSampleFormat(QAudioFormat::Float);
    if (!m_device.isFormatSupported(format))
        format.setSampleFormat(QAudioFormat::Int16);

    const QList<float> samples = ToneSynth::render(tones, format.sampleRate(), format.channelCount(), level);
    QByteArray bytes;
    if (format.sampleFormat() == QAudioFormat::Float) {
        bytes =
            QByteArray(reinterpret_cast<const char *>(samples.constData()), samples.size() * qsizetype(sizeof(float)));
    } else {
        // Clamping keeps the scaled value within 16 bits: 0.25 gives 8191.75, stored as 8192, and
        // 1.0 gives 32767.
        QList<qint16> whole(samples.size());
        std::transform(samples.cbegin(), samples.cend(), whole.begin(),
                       [](float s) { return qint16(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f)); });
        bytes = QByteArray(reinterpret_cast<const char *>(whole.constData()), whole.size() * qsizetype(sizeof(qint16)));
    }
    // QBuffer accepts new data only while closed, so stop() must come before another start().
    m_buffer.setData(bytes);
    m_buffer.open(QIODevice::ReadOnly);
    m_sink = std::make_unique<QAudioSink>(m_device, format);
    m_sink->start(&m_buffer);
    if (m_sink->error() != QAudio::NoError) {
        stop();
        return false;
    }
    return true;
}

void ToneEngine::stop()
{
    if (m_sink) {
        m_sink->stop();
        m_sink.reset();
    }
    m_buffer.close();
}

} // namespace ostrane
