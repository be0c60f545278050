#include "calling/audio/MicrophoneLevel.h"

#include "calling/audio/DeviceIDForUID.h"
#include "calling/audio/LevelTap.h"
#include "foundation/core/Errors.h"

#include <QAudioSource>
#include <QMediaDevices>

namespace ostrane {

MicrophoneLevel::MicrophoneLevel(QObject *parent)
    : QObject(parent)
{
}

MicrophoneLevel::~MicrophoneLevel()
{
    stop();
}

void MicrophoneLevel::start(std::optional<QString> inputUID)
{
    stop();
    QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (inputUID) {
        if (auto chosen = deviceIDForUID(*inputUID, AudioDeviceKind::input))
            device = *chosen;
    }
    QAudioFormat format = device.isNull() ? QAudioFormat() : device.preferredFormat();
    if (format.channelCount() <= 0 || format.sampleRate() <= 0)
        throw ValidationError(u"No microphone was found. Connect one and it appears here."_qs);
    // Float samples when the device offers them; the tap reads any format Qt delivers.
    format.setSampleFormat(QAudioFormat::Float);
    if (!device.isFormatSupported(format))
        format = device.preferredFormat();

    const quint64 generation = ++m_generation;
    auto engine = std::make_unique<QAudioSource>(device, format);
    // The tap may run off the main thread: it only posts the level, to an object that drops
    // posted calls once it is gone.
    auto tap = std::make_unique<LevelTap>(format, [this, generation](float level) {
        QMetaObject::invokeMethod(
            this, [this, generation, level] { deliver(generation, level); }, Qt::QueuedConnection);
    });
    engine->start(tap.get());
    if (engine->error() != QAudio::NoError) {
        engine->stop();
        throw ValidationError(u"The microphone could not be started."_qs);
    }
    m_engine = std::move(engine);
    m_tap = std::move(tap);
}

void MicrophoneLevel::stop()
{
    ++m_generation;
    if (m_engine) {
        m_engine->stop();
        m_engine.reset();
    }
    m_tap.reset();
    m_level = 0;
}

void MicrophoneLevel::deliver(quint64 generation, float level)
{
    // Levels of an engine that was stopped meanwhile are dropped.
    if (generation != m_generation)
        return;
    m_level = level;
    if (m_onLevel)
        m_onLevel(level);
}

} // namespace ostrane
