/*
 * Backs the audio sheet's pickers, level meter and notification card. Showing it runs one chain:
 * the device lists are read, the notification status is awaited, then the meter starts. A picker's
 * choice goes into m_choice first and is announced with changed; then the coordinator gets it, or,
 * for the ring fields, the sheet saves it. Without a coordinator a choice changes only what the
 * sheet shows. Both changed and levelChanged lead to redrawn, which makes the preview title be
 * worked out again.
 */
#include "phone/audio/AudioSettingsState.h"

#include "calling/audio/Ringer.h"
#include "calling/media/LiveKitMedia.h"
#include "foundation/core/Detach.h"
#include "foundation/core/Follow.h"
#include "foundation/core/UserText.h"
#include "foundation/session/QuorvelSession.h"
#include "phone/audio/SoundChoices.h"

#include <QCoreApplication>
#include <QMediaPlayer>
#include <QSettings>
#include <QTimer>

namespace ostrane {

AudioSettingsState::AudioSettingsState(QObject *parent)
    : QObject(parent)
{
    // Signal to signal: each change and each level report also makes previewTitle be read again.
    // With the meter running, the title can thus go back to "Play ringtone" after a ringtone ends
    // by itself, which nothing here listens for.
    connect(this, &AudioSettingsState::changed, this, &AudioSettingsState::redrawn);
    connect(this, &AudioSettingsState::levelChanged, this, &AudioSettingsState::redrawn);
}

AudioSettingsState::~AudioSettingsState()
{
    // Runs while the members still exist, so the meter is stopped before its unique_ptr destroys
    // it.
    close();
}

void AudioSettingsState::setCoordinator(MacCallCoordinator *coordinator)
{
    if (m_coordinator == coordinator)
        return;
    m_coordinator = coordinator;
    // The sheet's copy of the choice is read once; afterwards only its own pickers change it.
    if (coordinator && !m_choiceRead) {
        // Needs a coordinator because the saved choice is looked up under its reverse domain. A
        // null coordinator leaves m_choiceRead false, so the first real one still loads.
        m_choice = AudioChoice::load(QSettings(), coordinator->reverseDomain());
        m_choiceRead = true;
    }
    Q_EMIT coordinatorChanged();
    Q_EMIT changed();
}

void AudioSettingsState::setSession(QuorvelSession *session)
{
    // A false result returns without emitting anything. Otherwise userChanged is passed on as
    // changed, so showsNotifications is read again when the signed-in user changes.
    if (!follow(
            m_session, session, this, [this] { Q_EMIT changed(); }, &QuorvelSession::userChanged))
        return;
    Q_EMIT sessionChanged();
    Q_EMIT changed();
}

QVariantList AudioSettingsState::inputChoices() const
{
    return SoundChoices::picker(m_devices, AudioDeviceKind::input);
}

QString AudioSettingsState::input() const
{
    // A saved microphone missing from the lists shows as "", the system default, but
    // m_choice.input keeps its id, and that id is what startMeter passes on.
    return SoundChoices::deviceValue(SoundChoices::listed(m_devices, AudioDeviceKind::input), m_choice.input);
}

QVariantList AudioSettingsState::outputChoices() const
{
    return SoundChoices::picker(m_devices, AudioDeviceKind::output);
}

QString AudioSettingsState::output() const
{
    return SoundChoices::deviceValue(SoundChoices::listed(m_devices, AudioDeviceKind::output), m_choice.output);
}

QVariantList AudioSettingsState::ringChoices() const
{
    return SoundChoices::forViews(SoundChoices::ringOutputs(SoundChoices::listed(m_devices, AudioDeviceKind::output)));
}

QString AudioSettingsState::ring() const
{
    return SoundChoices::ringValue(SoundChoices::listed(m_devices, AudioDeviceKind::output), m_choice.ring);
}

QVariantList AudioSettingsState::ringtoneChoices()
{
    return SoundChoices::forViews(SoundChoices::ringtones());
}

QString AudioSettingsState::ringtone() const
{
    return SoundChoices::ringtoneValue(m_choice.ringtone);
}

QString AudioSettingsState::previewTitle() const
{
    const QMediaPlayer *player = m_coordinator ? m_coordinator->ringer().player() : nullptr;
    return player && player->playbackState() == QMediaPlayer::PlayingState ? QStringLiteral("Stop")
                                                                           : QStringLiteral("Play ringtone");
}

bool AudioSettingsState::showsNotifications() const
{
    const QuorvelUser *user = signedInUser(m_session);
    return user && user->hasService(QuorvelUser::Service::messaging);
}

NotificationCard AudioSettingsState::card() const
{
    return NotificationCard::forStatus(m_notifications);
}

AudioSettingsState::NotificationButton AudioSettingsState::notificationsButton() const
{
    switch (card().button) {
    case NotificationCard::Button::allow:
        return AllowButton;
    case NotificationCard::Button::openSettings:
        return SettingsButton;
    case NotificationCard::Button::none:
        break;
    }
    return NoButton;
}

Notifier *AudioSettingsState::notifier() const
{
    // The cast gives null when the coordinator's notifier is of another class; the callers then
    // ask the desktop nothing.
    return m_coordinator ? qobject_cast<Notifier *>(m_coordinator->notifier()) : nullptr;
}

void AudioSettingsState::show()
{
    // After the first frame, so the sheet says it is looking while the lists are read.
    QTimer::singleShot(0, this, [this] { detach(runShow()); });
}

QCoro::Task<> AudioSettingsState::runShow()
{
    // The sheet can be destroyed while the status is awaited, yet this coroutine still resumes.
    // The guard has to be checked before any member is touched again.
    QPointer self(this);
    m_devices = LiveKitMedia::audioDevices();
    // Announced before the await, so the pickers fill without waiting for the desktop's answer.
    Q_EMIT changed();
    co_await readNotifications();
    if (self)
        startMeter();
}

QCoro::Task<> AudioSettingsState::readNotifications()
{
    QPointer self(this);
    std::optional<Notifier::Authorization> status;
    if (QPointer<Notifier> notifier = this->notifier())
        status = co_await notifier->authorizationStatus();
    if (!self)
        co_return;
    // Without a notifier this stores an empty status, and the card keeps saying "Checking…".
    m_notifications = status;
    Q_EMIT changed();
}

void AudioSettingsState::startMeter()
{
    if (!m_coordinator || m_coordinator->fakes())
        return;
    // Made at the first start and kept; choosing another microphone calls start again on the same
    // meter.
    if (!m_meter) {
        m_meter = std::make_unique<MicrophoneLevel>();
        m_meter->setOnLevel([this](float level) { setLevel(level); });
    }
    // A failed start must not escape into the picker's call or the detached task. The note is
    // cleared only once start has returned, so a later success removes an old message; an
    // exception without a user text leaves an empty note.
    try {
        m_meter->start(m_choice.input);
        m_microphoneNote.reset();
    } catch (...) {
        m_microphoneNote = userText(std::current_exception()).value_or(QString());
    }
    Q_EMIT changed();
}

void AudioSettingsState::setLevel(float level)
{
    m_level = level;
    Q_EMIT levelChanged();
}

void AudioSettingsState::close()
{
    if (m_closed)
        return;
    m_closed = true;
    if (m_meter)
        m_meter->stop();
    if (m_coordinator)
        m_coordinator->stopRingtonePreview();
}

// Dereferences m_coordinator unchecked, so callers return early when it is null. The saved choice
// is loaded afresh because m_choice was read once and may lag behind what has been saved since.
void AudioSettingsState::saveChoice(const std::function<void(AudioChoice &)> &change)
{
    // Only the one field: the saved microphone, speaker and the other ring field stay as saved.
    QSettings settings;
    AudioChoice saved = AudioChoice::load(settings, m_coordinator->reverseDomain());
    change(saved);
    saved.save(settings, m_coordinator->reverseDomain());
}

void AudioSettingsState::chooseMicrophone(const QString &value)
{
    // Set before startMeter, which reads the device from m_choice. The value "" becomes no device,
    // the system default.
    m_choice.input = SoundChoices::chosenDevice(value);
    Q_EMIT changed();
    if (!m_coordinator)
        return;
    m_coordinator->chooseMicrophone(m_choice.input);
    startMeter();
}

void AudioSettingsState::chooseSpeaker(const QString &value)
{
    m_choice.output = SoundChoices::chosenDevice(value);
    Q_EMIT changed();
    if (m_coordinator)
        m_coordinator->chooseSpeaker(m_choice.output);
}

void AudioSettingsState::chooseRing(const QString &value)
{
    // Three outcomes: "same" gives no setting, "" gives an empty text that means the system
    // default, and a device id gives that id. The first two must not be merged.
    const std::optional<QString> ring = SoundChoices::ringSetting(value);
    m_choice.ring = ring;
    Q_EMIT changed();
    if (!m_coordinator)
        return;
    saveChoice([&ring](AudioChoice &saved) { saved.ring = ring; });
    m_coordinator->updateRinging();
    // The changed above went out before the ringer was updated, so the title is worked out once
    // more now.
    Q_EMIT redrawn();
}

void AudioSettingsState::chooseRingtone(const QString &value)
{
    m_choice.ringtone = value;
    Q_EMIT changed();
    if (!m_coordinator)
        return;
    saveChoice([&value](AudioChoice &saved) { saved.ringtone = value; });
    m_coordinator->updateRinging();
    m_coordinator->previewRingtone(value);
    Q_EMIT redrawn();
}

void AudioSettingsState::preview()
{
    if (!m_coordinator)
        return;
    // Passes ringtone() rather than m_choice.ringtone, so with nothing chosen the preview plays
    // "front-desk", the one the picker shows.
    m_coordinator->previewRingtone(ringtone());
    Q_EMIT redrawn();
}

void AudioSettingsState::playTestSound()
{
    if (m_coordinator)
        m_coordinator->playTestSound();
}

void AudioSettingsState::allowNotifications()
{
    detach(runAllowNotifications());
}

QCoro::Task<> AudioSettingsState::runAllowNotifications()
{
    QPointer self(this);
    // With no notifier, or a fake one, the request is skipped, but the status is still read below.
    if (QPointer<Notifier> notifier = this->notifier(); notifier && !notifier->fake())
        co_await notifier->requestAuthorization();
    if (self)
        co_await readNotifications();
}

void AudioSettingsState::openNotificationSettings()
{
    if (m_openSettings)
        m_openSettings();
    else
        Notifier::openSettings();
}

} // namespace ostrane
