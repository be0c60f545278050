#pragma once

#include "calling/audio/ToneSynth.h"

#include <QAudioDevice>
#include <QBuffer>
#include <QObject>

#include <memory>

class QAudioSink;

namespace ostrane {

/// Plays one list of synthesised tones on an output device, from a buffer rendered at the
/// device's own rate and channel count.
class ToneEngine final : public QObject
{
    Q_OBJECT

public:
    /// device: where to play; a null device is the system's default output.
    explicit ToneEngine(QAudioDevice device, QObject *parent = nullptr);
    ~ToneEngine() override;

    /// Renders and starts the tones. False when the device has no output channels or the
    /// sink does not start; nothing plays then.
    bool start(const QList<Tone> &tones, double level);
    void stop();

private:
    QAudioDevice m_device;
    std::unique_ptr<QAudioSink> m_sink;
    QBuffer m_buffer;
};

} // namespace ostrane
