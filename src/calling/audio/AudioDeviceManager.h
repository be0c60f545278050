#pragma once

#include "calling/audio/AudioDeviceKind.h"
#include "calling/audio/AudioDevices.h"

#include <QObject>

#include <functional>
#include <optional>

namespace ostrane {

class SoundServer;

/// The media engine's devices for every call of the run: the sound server's microphones and
/// speakers behind an entry that follows the system's default, the current device of each
/// kind (the one every call's capture or playback opens), and word when the lists change.
/// Main thread.
class AudioDeviceManager final : public QObject
{
    Q_OBJECT

public:
    /// One entry of the engine's device lists: a sound-server device by its name, or the entry
    /// that follows the server's default device (empty id).
    struct Entry {
        QString id;
        bool isDefault = false;

        bool operator==(const Entry &) const = default;
    };

    explicit AudioDeviceManager(SoundServer &server, QObject *parent = nullptr);
    /// The manager of the run, over the desktop's own sound server.
    static AudioDeviceManager &shared();

    /// The sound server's devices of one kind as the device controls list them.
    QList<AudioDevice> audioDeviceList(AudioDeviceKind kind) const;
    /// The engine's entries of one kind: the default entry first, then the server's devices.
    QList<Entry> devices(AudioDeviceKind kind) const;
    static Entry defaultDevice() { return {QString(), true}; }

    Entry current(AudioDeviceKind kind) const;
    void setCurrent(AudioDeviceKind kind, Entry entry);
    /// The device the engine opens for a kind: none while the default entry is current.
    std::optional<QString> currentDeviceName(AudioDeviceKind kind) const;

    /// The lists and the current devices, read afresh.
    AudioDevices snapshot() const;
    /// Makes the chosen devices current. An absent choice leaves its kind's current device
    /// alone; a chosen device the engine does not list makes the default entry current and is
    /// reported to `missing` with its kind, once per kind.
    void applyDevices(const std::optional<QString> &input, const std::optional<QString> &output,
                      const std::function<void(AudioDeviceKind)> &missing);

Q_SIGNALS:
    /// The lists of microphones or speakers changed.
    void devicesChanged();

private:
    void apply(AudioDeviceKind kind, const QString &chosen, const std::function<void(AudioDeviceKind)> &missing);

    SoundServer &m_server;
    Entry m_input = defaultDevice();
    Entry m_output = defaultDevice();
};

} // namespace ostrane
