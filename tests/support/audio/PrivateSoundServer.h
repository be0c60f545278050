#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>

namespace ostrane::test {

/// A PulseAudio daemon of the test's own: its own runtime folder and socket, no default
/// modules, no hardware. Devices are null speakers and sine-wave microphones loaded with pactl,
/// so lists, defaults and changes are the real server's. isRunning() is false (and the test
/// should skip) when pulseaudio is not installed or does not start.
class PrivateSoundServer
{
public:
    /// Whether the whole process (Qt Multimedia, GStreamer, our sound-server client) uses this
    /// server once it runs; call before anything in the process connects to one.
    enum class Scope { ownAddressOnly, processDefault };

    explicit PrivateSoundServer(Scope scope = Scope::ownAddressOnly);
    ~PrivateSoundServer();

    PrivateSoundServer(const PrivateSoundServer &) = delete;
    PrivateSoundServer &operator=(const PrivateSoundServer &) = delete;

    bool isRunning() const { return m_running; }
    /// Why it is not running, for QSKIP.
    QString problem() const { return m_problem; }
    /// The server's address as libpulse takes it: "unix:<socket>".
    QString address() const;

    /// A speaker (a null sink) with a name and a description; the module's index, -1 on failure.
    int addSpeaker(const QString &name, const QString &description);
    /// A microphone (a sine source of `frequency` Hz); the module's index, -1 on failure. Its
    /// sound comes in blocks of 2 s (the sine source's fixed latency), of which a capture stream
    /// with a shorter buffer (a GStreamer capture keeps 200 ms) gets only the last part: right
    /// for device lists and levels, not for a stream that must flow.
    int addMicrophone(const QString &name, const QString &description, int frequency = 440);
    /// A microphone whose sine of `frequency` Hz comes in real time, in the blocks its readers
    /// ask for, as a sound card's does: a sine played into a null sink of its own
    /// ("<name>_feed", listed as a speaker too), whose monitor the microphone records. The
    /// microphone's module index, -1 on failure.
    int addSteadyMicrophone(const QString &name, const QString &description, int frequency = 440);
    bool remove(int module) const;
    bool setDefaultSpeaker(const QString &name) const;
    bool setDefaultMicrophone(const QString &name) const;
    /// The device each capture stream records from, one entry a stream.
    QStringList captureDevices() { return streamDevices(QStringLiteral("source-outputs"), QStringLiteral("sources")); }
    /// The device each playback stream plays on, one entry a stream.
    QStringList playbackDevices() { return streamDevices(QStringLiteral("sink-inputs"), QStringLiteral("sinks")); }
    /// Records a device (a speaker's "<name>.monitor" hears what plays on it) for a while and
    /// returns the RMS level of what it heard, dBFS; none when nothing could be recorded.
    std::optional<double> recordLevel(const QString &source, int milliseconds) const;
    /// Ends the server at once, as a crash would.
    void kill();
    /// Kills the server and starts a new one at the same address, with no devices: a sound
    /// server that crashed and was started again. Whether the new one runs.
    bool restart();
    /// Stops or continues the server's process: a server that hangs.
    bool suspend(bool suspended);
    /// Runs pactl against this server; its standard output, none when it failed.
    std::optional<QString> pactl(const QStringList &arguments) const;

private:
    void start(Scope scope);
    QStringList streamDevices(const QString &streams, const QString &devices);
    int load(const QString &module, const QStringList &arguments) const;

    QTemporaryDir m_dir;
    QProcess m_daemon;
    bool m_running = false;
    QString m_problem;
};

} // namespace ostrane::test
