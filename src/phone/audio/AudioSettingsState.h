#pragma once

#include "calling/audio/AudioChoice.h"
#include "calling/audio/AudioDevices.h"
#include "calling/audio/MicrophoneLevel.h"
#include "coordinator/MacCallCoordinator.h"
#include "foundation/session/QuorvelSession.h"
#include "phone/audio/NotificationCard.h"
#include "platform/notifications/Notifier.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace ostrane {

/// The "Audio and alerts" sheet for one showing: the microphone with its level meter, the
/// speaker with its test sound, where and with which ringtone calls ring, and whether new
/// texts may show notifications. The pickers show the sheet's own copy of the saved audio
/// choice, read once when the coordinator is given; microphone and speaker are saved (and
/// live calls moved) by the coordinator, ring output and ringtone by the sheet, each by
/// changing one field of the saved choice. Made anew for every showing. Main thread.
class AudioSettingsState : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(ostrane::MacCallCoordinator *coordinator READ coordinator WRITE setCoordinator NOTIFY coordinatorChanged)
    /// Followed for the signed-in user, whose account decides the notifications card.
    Q_PROPERTY(ostrane::QuorvelSession *session READ session WRITE setSession NOTIFY sessionChanged)
    /// The device lists have been read.
    Q_PROPERTY(bool ready READ ready NOTIFY changed)
    Q_PROPERTY(QVariantList inputChoices READ inputChoices NOTIFY changed)
    Q_PROPERTY(QString input READ input NOTIFY changed)
    Q_PROPERTY(QVariantList outputChoices READ outputChoices NOTIFY changed)
    Q_PROPERTY(QString output READ output NOTIFY changed)
    Q_PROPERTY(QVariantList ringChoices READ ringChoices NOTIFY changed)
    Q_PROPERTY(QString ring READ ring NOTIFY changed)
    Q_PROPERTY(QVariantList ringtoneChoices READ ringtoneChoices CONSTANT)
    Q_PROPERTY(QString ringtone READ ringtone NOTIFY changed)
    /// The last level of the microphone, 0 to 1.
    Q_PROPERTY(double level READ level NOTIFY levelChanged)
    /// Why the meter did not start; empty when it did.
    Q_PROPERTY(QString microphoneNote READ microphoneNote NOTIFY changed)
    /// "Stop" while the ringer plays a ringtone, else "Play ringtone"; worked out afresh
    /// whenever the sheet changes (the ringer itself is not followed).
    Q_PROPERTY(QString previewTitle READ previewTitle NOTIFY redrawn)
    Q_PROPERTY(bool showsNotifications READ showsNotifications NOTIFY changed)
    Q_PROPERTY(QString notificationsLine READ notificationsLine NOTIFY changed)
    Q_PROPERTY(bool notificationsWarning READ notificationsWarning NOTIFY changed)
    /// Empty while the status is being read.
    Q_PROPERTY(QString notificationsIdentifier READ notificationsIdentifier NOTIFY changed)
    Q_PROPERTY(NotificationButton notificationsButton READ notificationsButton NOTIFY changed)

public:
    enum NotificationButton { NoButton, AllowButton, SettingsButton };
    Q_ENUM(NotificationButton)

    explicit AudioSettingsState(QObject *parent = nullptr);
    ~AudioSettingsState() override;

    MacCallCoordinator *coordinator() const { return m_coordinator; }
    void setCoordinator(MacCallCoordinator *coordinator);
    QuorvelSession *session() const { return m_session; }
    void setSession(QuorvelSession *session);
    /// What "Open System Settings" runs (the desktop's notification settings by default).
    void setOpenSettings(std::function<void()> open) { m_openSettings = std::move(open); }

    const std::optional<AudioDevices> &devices() const { return m_devices; }
    const AudioChoice &choice() const { return m_choice; }
    const std::optional<Notifier::Authorization> &notifications() const { return m_notifications; }
    bool metering() const { return m_meter && m_meter->isMetering(); }

    bool ready() const { return m_devices.has_value(); }
    QVariantList inputChoices() const;
    QString input() const;
    QVariantList outputChoices() const;
    QString output() const;
    QVariantList ringChoices() const;
    QString ring() const;
    static QVariantList ringtoneChoices();
    QString ringtone() const;
    double level() const { return m_level; }
    QString microphoneNote() const { return m_microphoneNote.value_or(QString()); }
    QString previewTitle() const;
    bool showsNotifications() const;
    QString notificationsLine() const { return card().line; }
    bool notificationsWarning() const { return card().warning; }
    QString notificationsIdentifier() const { return card().identifier; }
    NotificationButton notificationsButton() const;

    /// The sheet appeared: reads the devices, then the notification status, then starts the
    /// meter. Held by the application.
    Q_INVOKABLE void show();
    QCoro::Task<> runShow();
    /// The sheet went away: the meter stops, and so does a preview unless an offer rings. Once;
    /// the state's end does it when nothing did before.
    Q_INVOKABLE void close();

    /// The pickers' choices, as their pop-up values.
    Q_INVOKABLE void chooseMicrophone(const QString &value);
    Q_INVOKABLE void chooseSpeaker(const QString &value);
    Q_INVOKABLE void chooseRing(const QString &value);
    Q_INVOKABLE void chooseRingtone(const QString &value);
    /// Plays the chosen ringtone once on the ring output, or stops it.
    Q_INVOKABLE void preview();
    Q_INVOKABLE void playTestSound();
    /// Asks for notifications, then reads the status again. Held by the application.
    Q_INVOKABLE void allowNotifications();
    QCoro::Task<> runAllowNotifications();
    Q_INVOKABLE void openNotificationSettings();

Q_SIGNALS:
    void coordinatorChanged();
    void sessionChanged();
    void changed();
    void levelChanged();
    /// Anything shown changed: the preview's title is worked out again.
    void redrawn();

private:
    NotificationCard card() const;
    Notifier *notifier() const;
    QCoro::Task<> readNotifications();
    void startMeter();
    void setLevel(float level);
    void saveChoice(const std::function<void(AudioChoice &)> &change);

    QPointer<MacCallCoordinator> m_coordinator;
    QPointer<QuorvelSession> m_session;
    std::function<void()> m_openSettings;
    std::optional<AudioDevices> m_devices;
    AudioChoice m_choice;
    bool m_choiceRead = false;
    bool m_closed = false;
    float m_level = 0;
    std::optional<QString> m_microphoneNote;
    std::unique_ptr<MicrophoneLevel> m_meter;
    std::optional<Notifier::Authorization> m_notifications;
};

} // namespace ostrane
