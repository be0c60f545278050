#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QAudioSource;

namespace ostrane {

class LevelTap;

/// The input level meter of the audio settings: listens to a microphone outside any call and
/// reports a level from 0 (−60 dBFS or below) to 1 (0 dBFS) for every captured buffer, without
/// smoothing. Its fields are touched on the main thread only: the tap hands each level over in
/// a main-thread task.
class MicrophoneLevel final : public QObject
{
    Q_OBJECT

public:
    explicit MicrophoneLevel(QObject *parent = nullptr);
    ~MicrophoneLevel() override;

    float level() const { return m_level; }
    bool isMetering() const { return m_engine != nullptr; }
    /// Called with every new level; set before start().
    void setOnLevel(std::function<void(float)> onLevel) { m_onLevel = std::move(onLevel); }

    /// Starts metering the microphone with this sound-server name (none, or a name no device
    /// has: the default microphone); a running meter stops first. Throws ValidationError
    /// "No microphone was found. Connect one and it appears here." when there is no usable
    /// input, or the engine's own failure; the meter then stays idle.
    void start(std::optional<QString> inputUID);
    /// Stops metering and sets the level to 0 without telling onLevel.
    void stop();

private:
    void deliver(quint64 generation, float level);

    std::unique_ptr<QAudioSource> m_engine;
    std::unique_ptr<LevelTap> m_tap;
    float m_level = 0;
    std::function<void(float)> m_onLevel;
    quint64 m_generation = 0;
};

} // namespace ostrane
