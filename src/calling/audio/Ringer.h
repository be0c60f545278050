#pragma once

#include "calling/audio/ToneSynth.h"
#include "calling/timing/SyncScheduler.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QAudioOutput;
class QMediaPlayer;
class QSoundEffect;

namespace ostrane {

class ToneEngine;

/// Every sound of the calling side that does not come from a call's room: the looping
/// ringtone of an incoming offer, the call-waiting tone, a ringtone's preview, and short
/// synthesised tones (key tones, the audio test). Plays on the output the user chose (a
/// sound-server device name) or on the default output when none is given. Nothing is thrown
/// or shown: what cannot play becomes the alert sound or silence. Main thread.
class Ringer final : public QObject
{
    Q_OBJECT

public:
    /// Which ringtone plays on which output through the player.
    struct Playing {
        QString ringtone;
        std::optional<QString> output;

        bool operator==(const Playing &) const = default;
    };

    /// scheduler: the call-waiting repeat and the end of each tone list.
    explicit Ringer(SyncScheduler &scheduler, QObject *parent = nullptr);
    ~Ringer() override;

    /// The folder holding the ringtone files: "<folder>/Ringtones/<id>.wav", else
    /// "<folder>/<id>.wav". The application's own sounds by default.
    void setSoundFolder(QString folder) { m_soundFolder = std::move(folder); }
    /// What plays when a ringtone or the tones cannot (the alert sound by default).
    void setAlert(std::function<void()> alert) { m_alert = std::move(alert); }
    /// A fake ringer makes no ringtone, preview or call-waiting sound.
    bool fake() const { return m_fake; }
    void setFake(bool fake) { m_fake = fake; }

    /// Rings the ringtone in a loop; the same ringtone on the same output goes on unbroken.
    void ring(const QString &ringtone, const std::optional<QString> &output);
    /// Stops the ringtone or preview and forgets it; the call-waiting and synthesised tones go on.
    void stop();
    /// Starts the call-waiting tone (440 Hz for 0.3 s at level 0.25, every 10 s) unless it runs.
    void startCallWaitingBeep(const std::optional<QString> &output);
    void stopCallWaitingBeep();
    /// Plays the ringtone once as a preview, or stops the preview of the same ringtone.
    void playSample(const QString &ringtone, const std::optional<QString> &output);
    /// Plays the tones one after another; a newer list stops the one playing at once.
    void playTones(const QList<Tone> &tones, const std::optional<QString> &output, double level);

    /// The two frequencies of each of the twelve keypad keys (ITU-T Q.23), low one first.
    static const QHash<QString, QList<double>> &keyTones();

    const std::optional<Playing> &playing() const { return m_playing; }
    QMediaPlayer *player() const { return m_player.get(); }
    bool isBeeping() const { return m_beepTimer != nullptr; }
    const ToneEngine *toneEngine() const { return m_toneEngine.get(); }

private:
    std::unique_ptr<QMediaPlayer> makePlayer(const QString &ringtone, const std::optional<QString> &output);
    void playAlert();

    SyncScheduler &m_scheduler;
    // The output outlives the player that plays into it.
    std::unique_ptr<QAudioOutput> m_playerOutput;
    std::unique_ptr<QMediaPlayer> m_player;
    std::unique_ptr<SyncTimer> m_beepTimer;
    std::unique_ptr<ToneEngine> m_toneEngine;
    std::unique_ptr<SyncTimer> m_toneEnd;
    bool m_fake = false;
    std::optional<Playing> m_playing;
    QString m_soundFolder;
    std::function<void()> m_alert;
    std::unique_ptr<QSoundEffect> m_alertSound;
};

} // namespace ostrane
