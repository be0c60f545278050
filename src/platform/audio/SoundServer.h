#pragma once

#include "platform/audio/SoundDevice.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>
#include <optional>

namespace ostrane {

/// The desktop's sound server (PulseAudio, or PipeWire through its PulseAudio interface): its
/// microphones and speakers, its default ones, and word when the lists change.
///
/// The connection runs on a thread of its own (the server's serial queue); the queries below
/// are made from the main thread and wait for their answer, at most a short bound, so a server
/// that hangs never holds the application. A server that cannot be reached gives empty lists
/// and no defaults; the next query tries to connect again.
class SoundServer final : public QObject
{
    Q_OBJECT

public:
    enum class Direction { capture, playback };

    /// address: the server to talk to, as libpulse writes it ("unix:/path"); empty for the
    /// desktop's own server, found the usual way (PULSE_SERVER, the user's runtime folder).
    explicit SoundServer(const QString &address = {}, QObject *parent = nullptr);
    ~SoundServer() override;

    /// The process's connection to the desktop's own server, made on first use (main thread).
    static SoundServer &shared();

    /// The devices of one direction, in the server's order. Capture devices are microphones
    /// and line inputs: the monitors of speakers are left out. A device without a name or a
    /// description is left out.
    QList<SoundDevice> devices(Direction direction) const;
    /// The name of the server's default device of one direction; none when unknown.
    std::optional<QString> defaultDevice(Direction direction) const;

Q_SIGNALS:
    /// A device was added, removed or renamed, or the server came or went.
    void devicesChanged();

private:
    void checkForChanges();

    class Connection;
    std::unique_ptr<Connection> m_connection;
    QList<SoundDevice> m_seenCapture;
    QList<SoundDevice> m_seenPlayback;
    QTimer m_retry;
    bool m_checkQueued = false;
};

} // namespace ostrane
