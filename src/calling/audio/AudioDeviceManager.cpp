/*
 * Lists the sound server's devices and remembers which microphone and speaker calls should use.
 * The lists are not kept: each query asks the server again, and m_input and m_output are the only
 * changing state. applyDevices fills these two from a user's choice, and currentDeviceName turns
 * the held entry into a device name, or none for the default. devicesChanged passes on the
 * server's signal alone; setting a current device sends nothing.
 */
#include "calling/audio/AudioDeviceManager.h"

#include "platform/audio/SoundServer.h"

#include <QCoreApplication>
#include <QPointer>

namespace ostrane {

namespace {

SoundServer::Direction directionOf(AudioDeviceKind kind)
{
    return kind == AudioDeviceKind::input ? SoundServer::Direction::capture : SoundServer::Direction::playback;
}

} // namespace

AudioDeviceManager::AudioDeviceManager(SoundServer &server, QObject *parent)
    : QObject(parent)
    , m_server(server)
{
    connect(&m_server, &SoundServer::devicesChanged, this, &AudioDeviceManager::devicesChanged);
}

AudioDeviceManager &AudioDeviceManager::shared()
{
    // The application object owns the manager and deletes it with its other children. The QPointer
    // then turns null instead of dangling, and a later call would make a new manager.
    static QPointer<AudioDeviceManager> manager;
    if (!manager)
        manager = new AudioDeviceManager(SoundServer::shared(), QCoreApplication::instance());
    return *manager;
}

QList<AudioDevice> AudioDeviceManager::audioDeviceList(AudioDeviceKind kind) const
{
    QList<AudioDevice> list;
    // The server's name becomes the id that choices are matched by, and its description becomes
    // the name shown to the user.
    for (const SoundDevice &device : m_server.devices(directionOf(kind)))
        list.append({device.name, device.description});
    return list;
}

QList<AudioDeviceManager::Entry> AudioDeviceManager::devices(AudioDeviceKind kind) const
{
    QList<Entry> entries{defaultDevice()};
    for (const SoundDevice &device : m_server.devices(directionOf(kind)))
        entries.append({device.name, false});
    return entries;
}

AudioDeviceManager::Entry AudioDeviceManager::current(AudioDeviceKind kind) const
{
    return kind == AudioDeviceKind::input ? m_input : m_output;
}

void AudioDeviceManager::setCurrent(AudioDeviceKind kind, Entry entry)
{
    (kind == AudioDeviceKind::input ? m_input : m_output) = std::move(entry);
}

std::optional<QString> AudioDeviceManager::currentDeviceName(AudioDeviceKind kind) const
{
    const Entry &entry = kind == AudioDeviceKind::input ? m_input : m_output;
    // The flag decides, not the id, so the default entry never reaches the engine as a device
    // name.
    return entry.isDefault ? std::nullopt : std::optional(entry.id);
}

AudioDevices AudioDeviceManager::snapshot() const
{
    return {audioDeviceList(AudioDeviceKind::input), audioDeviceList(AudioDeviceKind::output),
            currentDeviceName(AudioDeviceKind::input), currentDeviceName(AudioDeviceKind::output)};
}

void AudioDeviceManager::applyDevices(const std::optional<QString> &input, const std::optional<QString> &output,
                                      const std::function<void(AudioDeviceKind)> &missing)
{
    if (input)
        apply(AudioDeviceKind::input, *input, missing);
    if (output)
        apply(AudioDeviceKind::output, *output, missing);
}

void AudioDeviceManager::apply(AudioDeviceKind kind, const QString &chosen,
                               const std::function<void(AudioDeviceKind)> &missing)
{
    // Searches the list as it is now, so a device unplugged since it was chosen is not found. A
    // choice "headset" with only "builtin" listed falls through to the default entry.
    const QList<Entry> entries = devices(kind);
    const auto found =
        std::find_if(entries.cbegin(), entries.cend(), [&chosen](const Entry &e) { return e.id == chosen; });
    if (found != entries.cend()) {
        setCurrent(kind, *found);
        return;
    }
    // Set before missing is called, so a callback that asks for the current device already gets
    // the default entry. The callback may be empty.
    setCurrent(kind, defaultDevice());
    if (missing)
        missing(kind);
}

} // namespace ostrane
