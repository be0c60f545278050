/*
 * Turns ringtone ids and tone lists into sound along two separate paths. Ringtones and previews
 * share m_player, m_playerOutput and m_playing, and stop() clears that path before makePlayer
 * builds a new player. Call-waiting beeps and other tones share m_toneEngine, so a new list cuts
 * off the previous one. The scheduler repeats the beep and releases a finished engine. A ringtone
 * or tone list that cannot start ends in m_alert, while a failed preview stays silent.
 */
#include "calling/audio/Ringer.h"

#include "calling/audio/AudioDeviceKind.h"
#include "calling/audio/DeviceIDForUID.h"
#include "calling/audio/ToneEngine.h"

#include <QAudioOutput>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QPointer>
#include <QSoundEffect>
#include <QUrl>

namespace ostrane {

namespace {

const QString applicationSounds = QStringLiteral(":/sounds");
const QString ringtoneExtension = QStringLiteral(".wav");

const QList<Tone> callWaitingTone{{{440}, 0.3}};
constexpr double callWaitingLevel = 0.25;
constexpr double callWaitingInterval = 10;

QUrl urlOf(const QString &path)
{
    // A leading colon marks a Qt resource: ":/sounds/alert.wav" becomes "qrc:/sounds/alert.wav".
    // Other paths are taken as local files.
    return path.startsWith(u':') ? QUrl(u"qrc"_qs + path) : QUrl::fromLocalFile(path);
}

QAudioDevice outputDevice(const std::optional<QString> &output)
{
    if (!output || output->isEmpty())
        return {};
    // No choice, an empty name and a name without a device all give a null device, which
    // ToneEngine replaces with the default output.
    return deviceIDForUID(*output, AudioDeviceKind::output).value_or(QAudioDevice());
}

} // namespace

Ringer::Ringer(SyncScheduler &scheduler, QObject *parent)
    : QObject(parent)
    , m_scheduler(scheduler)
    , m_soundFolder(applicationSounds)
    , m_alert([this] { playAlert(); })
{
}

Ringer::~Ringer()
{
    if (m_beepTimer)
        m_beepTimer->invalidate();
    if (m_toneEnd)
        m_toneEnd->invalidate();
}

const QHash<QString, QList<double>> &Ringer::keyTones()
{
    // Each key pairs a row frequency with a column frequency: "5" is in the 770 row and the 1336
    // column. The table is built on the first call and then shared.
    static const QHash<QString, QList<double>> table{
        {u"1"_qs, {697, 1209}}, {u"2"_qs, {697, 1336}}, {u"3"_qs, {697, 1477}}, {u"4"_qs, {770, 1209}},
        {u"5"_qs, {770, 1336}}, {u"6"_qs, {770, 1477}}, {u"7"_qs, {852, 1209}}, {u"8"_qs, {852, 1336}},
        {u"9"_qs, {852, 1477}}, {u"*"_qs, {941, 1209}}, {u"0"_qs, {941, 1336}}, {u"#"_qs, {941, 1477}},
    };
    return table;
}

std::unique_ptr<QMediaPlayer> Ringer::makePlayer(const QString &ringtone, const std::optional<QString> &output)
{
    // A ringtone id names a file in the sound folder, never a path elsewhere.
    if (ringtone.isEmpty() || ringtone.contains(u'/') || ringtone.contains(u'\\'))
        return nullptr;
    QString file = m_soundFolder + u"/Ringtones/"_qs + ringtone + ringtoneExtension;
    if (!QFileInfo::exists(file))
        file = m_soundFolder + u'/' + ringtone + ringtoneExtension;
    if (!QFileInfo::exists(file))
        return nullptr;
    auto player = std::make_unique<QMediaPlayer>();
    // QMediaPlayer does not own its audio output, so the Ringer keeps it. Both callers run stop()
    // first, so no player is still using the output replaced here.
    m_playerOutput = std::make_unique<QAudioOutput>(outputDevice(output));
    player->setAudioOutput(m_playerOutput.get());
    player->setSource(urlOf(file));
    if (player->error() != QMediaPlayer::NoError)
        return nullptr;
    return player;
}

void Ringer::ring(const QString &ringtone, const std::optional<QString> &output)
{
    if (m_fake)
        return;
    const Playing wanted{ringtone, output};
    if (m_playing == wanted && m_player)
        return;
    stop();
    auto player = makePlayer(ringtone, output);
    if (!player) {
        m_alert();
        return;
    }
    player->setLoops(QMediaPlayer::Infinite);
    player->play();
    m_player = std::move(player);
    m_playing = wanted;
}

void Ringer::stop()
{
    if (m_player)
        m_player->stop();
    // The player goes before the output it plays into.
    m_player.reset();
    m_playerOutput.reset();
    m_playing.reset();
}

void Ringer::playSample(const QString &ringtone, const std::optional<QString> &output)
{
    if (m_fake)
        return;
    // Only a player still sounding counts as a toggle. After a preview has run out, m_player
    // remains but is no longer in PlayingState, so the same ringtone starts afresh. The output is
    // not compared.
    if (m_playing && m_playing->ringtone == ringtone && m_player
        && m_player->playbackState() == QMediaPlayer::PlayingState) {
        stop();
        return;
    }
    stop();
    auto player = makePlayer(ringtone, output);
    if (!player)
        return;
    player->setLoops(1);
    player->play();
    m_player = std::move(player);
    m_playing = Playing{ringtone, output};
}

void Ringer::startCallWaitingBeep(const std::optional<QString> &output)
{
    if (m_beepTimer || m_fake)
        return;
    // The first beep is played here directly; the timer serves the repeats.
    playTones(callWaitingTone, output, callWaitingLevel);
    m_beepTimer = m_scheduler.every(callWaitingInterval, [self = QPointer(this), output] {
        if (self)
            self->playTones(callWaitingTone, output, callWaitingLevel);
    });
}

void Ringer::stopCallWaitingBeep()
{
    // Only the repeat ends here: a beep already sounding belongs to m_toneEngine and plays out.
    if (m_beepTimer)
        m_beepTimer->invalidate();
    m_beepTimer.reset();
}

void Ringer::playTones(const QList<Tone> &tones, const std::optional<QString> &output, double level)
{
    // The old end timer is cancelled along with its engine, even if the new list then fails to
    // start.
    if (m_toneEnd)
        m_toneEnd->invalidate();
    m_toneEnd.reset();
    m_toneEngine.reset();

    auto engine = std::make_unique<ToneEngine>(outputDevice(output));
    if (!engine->start(tones, level)) {
        m_alert();
        return;
    }
    m_toneEngine = std::move(engine);
    // The engine goes a moment after its last tone, unless a newer list replaced it.
    const ToneEngine *started = m_toneEngine.get();
    // The call-waiting tone lasts 0.3 s, so its engine is released after 0.5 s. The QPointer
    // guards against a Ringer destroyed in the meantime.
    m_toneEnd = m_scheduler.after(ToneSynth::duration(tones) + 0.2, [self = QPointer(this), started] {
        if (self && self->m_toneEngine.get() == started)
            self->m_toneEngine.reset();
    });
}

void Ringer::playAlert()
{
    // The effect is created on first use and kept, because destroying it would cut the sound
    // short. It comes from the application's sounds even when setSoundFolder chose another folder.
    if (!m_alertSound) {
        m_alertSound = std::make_unique<QSoundEffect>();
        m_alertSound->setSource(urlOf(applicationSounds + u"/alert.wav"_qs));
    }
    m_alertSound->play();
}

} // namespace ostrane
