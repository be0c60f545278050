/*
 * Offers the audio devices as choices and passes a pick on to the coordinator. The getters answer
 * from m_devices, a snapshot that read replaces as a whole: after the first show, when the
 * coordinator reports a change, and after each pick.
 */
#include "phone/audio/AudioDevicesState.h"

#include "calling/media/LiveKitMedia.h"
#include "foundation/core/Follow.h"
#include "phone/audio/SoundChoices.h"

#include <QTimer>

namespace ostrane {

AudioDevicesState::AudioDevicesState(QObject *parent)
    : QObject(parent)
{
}

void AudioDevicesState::setCoordinator(MacCallCoordinator *coordinator)
{
    const auto changed = [this] {
        // Changes before the first show can be ignored, since show reads the devices itself.
        if (m_shown)
            read();
    };
    if (follow(m_coordinator, coordinator, this, changed, &MacCallCoordinator::audioDevicesChanged))
        Q_EMIT coordinatorChanged();
}

QVariantList AudioDevicesState::inputChoices() const
{
    return SoundChoices::picker(m_devices, AudioDeviceKind::input);
}

QVariantList AudioDevicesState::outputChoices() const
{
    return SoundChoices::picker(m_devices, AudioDeviceKind::output);
}

QString AudioDevicesState::input() const
{
    return m_devices ? SoundChoices::deviceValue(m_devices->inputs, m_devices->input) : QString();
}

QString AudioDevicesState::output() const
{
    return m_devices ? SoundChoices::deviceValue(m_devices->outputs, m_devices->output) : QString();
}

void AudioDevicesState::show()
{
    if (m_shown)
        return;
    m_shown = true;
    // Waits for the next turn of the event loop, so show returns before the devices are asked for.
    // If this object is destroyed first, the call is dropped.
    QTimer::singleShot(0, this, &AudioDevicesState::read);
}

void AudioDevicesState::read()
{
    m_devices = LiveKitMedia::audioDevices();
    Q_EMIT devicesChanged();
}

void AudioDevicesState::chooseMicrophone(const QString &value)
{
    if (m_coordinator)
        m_coordinator->chooseMicrophone(SoundChoices::chosenDevice(value));
    // Read back even without a coordinator, so the picker shows the device in use rather than the
    // one asked for.
    read();
}

void AudioDevicesState::chooseSpeaker(const QString &value)
{
    if (m_coordinator)
        m_coordinator->chooseSpeaker(SoundChoices::chosenDevice(value));
    read();
}

} // namespace ostrane
