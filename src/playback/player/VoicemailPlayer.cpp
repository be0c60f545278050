/*
 * Runs one item at a time through fetching, a private file, the player and the waveform reader.
 * play() starts with stop(), which clears the shared state and raises m_generation; after its
 * wait, play() compares that number and gives up if another stop or play came in between. The
 * player's signals then drive the rest: the length sets the duration and releases a waiting seek,
 * and a failure leads back to stop(). The peaks arrive on their own and playback does not wait for
 * them.
 */
#include "playback/player/VoicemailPlayer.h"

#include "calling/media/AudioFilePlayer.h"
#include "calling/words/CallBarWords.h"
#include "foundation/core/Detach.h"
#include "foundation/session/QuorvelSession.h"
#include "playback/engine/AudioFiles.h"
#include "playback/fetch/PrivateAudioFile.h"
#include "playback/fetch/RecordingFetch.h"
#include "playback/waveform/WaveformReader.h"
#include "ui/toasts/MacToasts.h"
#include "ui/toasts/ToastFailures.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include <algorithm>
#include <cmath>
#include <utility>

Q_LOGGING_CATEGORY(lcPlayer, "ostrane.playback.player")

namespace {

/// Waveform values read per channel before they are folded into the bars.
constexpr int kVoicemailReadBins = 480;

} // namespace

namespace ostrane {

VoicemailPlayer::VoicemailPlayer(QObject *parent)
    : QObject(parent)
{
}

VoicemailPlayer::~VoicemailPlayer()
{
    stop();
}

bool VoicemailPlayer::playing() const
{
    return m_player && m_player->isPlaying();
}

qreal VoicemailPlayer::position() const
{
    return m_player ? qreal(m_player->position()) / 1000.0 : 0.0;
}

QString VoicemailPlayer::positionText() const
{
    return CallBarWords::elapsed(position());
}

QString VoicemailPlayer::filePath() const
{
    return m_file ? m_file->path() : QString();
}

// Like the other setters, this emits only on a change, so stop() can clear every value each time
// without needless signals.
void VoicemailPlayer::setLoadingID(const QString &key)
{
    if (m_loadingID == key)
        return;
    m_loadingID = key;
    Q_EMIT loadingIDChanged();
}

void VoicemailPlayer::setPlayingID(const QString &key)
{
    if (m_playingID == key)
        return;
    m_playingID = key;
    Q_EMIT playingIDChanged();
}

void VoicemailPlayer::setPeaks(QList<qreal> peaks)
{
    if (m_peaks == peaks)
        return;
    m_peaks = std::move(peaks);
    Q_EMIT peaksChanged();
}

void VoicemailPlayer::setDuration(qreal duration)
{
    // qFuzzyCompare is of no use when one side is 0, the duration without audio; adding 1 to both
    // sides avoids that.
    if (qFuzzyCompare(m_duration + 1, duration + 1))
        return;
    m_duration = duration;
    Q_EMIT durationChanged();
}

void VoicemailPlayer::playItem(const QString &key, const QString &callID, const QString &boxID,
                               const QString &messageID, QuorvelSession *session, MacToasts *toasts)
{
    // An empty boxID selects the call's recording, and messageID is then not used.
    MediaSource source = boxID.isEmpty() ? MediaSource::recording(callID) : MediaSource::voicemail(boxID, messageID);
    detach(play(key, std::move(source), session, toasts));
}

QCoro::Task<> VoicemailPlayer::play(QString key, MediaSource source, QuorvelSession *session, MacToasts *toasts)
{
    // This object and the toasts may be destroyed while the download is awaited, so both are
    // watched.
    QPointer self(this);
    QPointer guardToasts(toasts);
    // Only a loaded item toggles. The same key asked for while it is still loading goes on to
    // stop() and is fetched anew.
    if (key == m_playingID && m_player) {
        if (playing())
            m_player->pause();
        else
            m_player->play();
        co_return;
    }
    stop();
    // Taken after stop(), which has just raised it; taken before, it would never match and every
    // download would be dropped.
    const quint64 generation = m_generation;
    setLoadingID(key);
    try {
        FetchedAudio audio = co_await fetchRecording(session, std::move(source), false);
        // self is tested first, because m_generation can't be read once the object is gone.
        if (!self || generation != m_generation)
            co_return;
        m_file = PrivateAudioFile::write(audio.bytes, fileBaseName(key), audioExtension(audio.url));
    } catch (...) {
        // A failure of an abandoned load stays silent: the loading key and the toast now belong to
        // a later item, or to none.
        if (!self || generation != m_generation)
            co_return;
        setLoadingID({});
        reportFailure(toastFailures(guardToasts), std::current_exception(), u"Couldn’t play it. "_qs);
        co_return;
    }

    m_player = AudioFiles::player(m_file->path(), this);
    // Connected before play(), so that no report of the start or of a failure is missed.
    connect(m_player, &AudioFilePlayer::playingChanged, this, &VoicemailPlayer::playingChanged);
    connect(m_player, &AudioFilePlayer::positionChanged, this, &VoicemailPlayer::positionChanged);
    connect(m_player, &AudioFilePlayer::durationChanged, this, &VoicemailPlayer::lengthKnown);
    connect(m_player, &AudioFilePlayer::failed, this, &VoicemailPlayer::failedToPlay);
    m_toasts = toasts;
    setLoadingID({});
    setPlayingID(key);
    m_player->play();
    readPeaks(m_file->path());
}

void VoicemailPlayer::failedToPlay(const QString &reason)
{
    qCInfo(lcPlayer) << "the audio could not be played:" << reason;
    // Taken before stop(), which clears m_toasts.
    const FailureReport failed = toastFailures(m_toasts);
    stop();
    failed(u"Couldn’t play it. "_qs + reason);
}

QString VoicemailPlayer::fileBaseName(const QString &key)
{
    // Separators and dots in the key are left out, so the name can't point outside its folder:
    // "voicemail-1/2" becomes "media-voicemail-12".
    QString name = u"media-"_qs;
    for (const QChar c : key) {
        if (c.isLetterOrNumber() || c == u'-')
            name.append(c);
    }
    // Well inside a file name's 255 bytes, whatever the key.
    return name.left(120);
}

void VoicemailPlayer::readPeaks(const QString &path)
{
    m_peaksReader = std::make_unique<WaveformReader>(path, kVoicemailReadBins, [this](const WaveformReading &reading) {
        // Without peaks the audio plays on and the waveform stays empty.
        if (!reading.peaks) {
            qCInfo(lcPlayer) << "the audio's waveform could not be read:" << reading.problem;
            return;
        }
        // One bar for all channels: the loudest of them.
        QList<qreal> levels(kVoicemailReadBins, 0.0);
        for (const QList<float> &channel : *reading.peaks)
            for (qsizetype i = 0; i < channel.size() && i < levels.size(); ++i)
                levels[i] = std::max(levels[i], qreal(channel[i]));
        setPeaks(downsample(levels, peakCount));
    });
}

void VoicemailPlayer::stop()
{
    // Raised even when nothing is loaded, since a download may still be under way and must find
    // itself outdated.
    ++m_generation;
    m_seekOnceLoaded.reset();
    if (m_player) {
        m_player->pause();
        // Cut off before the delayed deletion, so that a late report of the old player can't reach
        // the next item.
        m_player->disconnect(this);
        // Not deleted here: a failure of the player's own ends up here.
        m_player->deleteLater();
        // Cleared before the signals, so that whoever reads playing and position on them gets
        // false and 0.
        m_player = nullptr;
        Q_EMIT playingChanged();
        Q_EMIT positionChanged();
    }
    // The reader goes before the file it reads.
    m_peaksReader.reset();
    m_file.reset();
    m_toasts = nullptr;
    setLoadingID({});
    setPlayingID({});
    setPeaks({});
    setDuration(0);
}

void VoicemailPlayer::seek(qreal fraction)
{
    if (!m_player)
        return;
    fraction = std::clamp<qreal>(fraction, 0, 1);
    const qint64 length = m_player->duration();
    if (length > 0) {
        m_seekOnceLoaded.reset();
        // Half of a 90000 ms file, fraction 0.5, is 45000 ms.
        m_player->setPosition(qint64(std::llround(fraction * qreal(length))));
    } else {
        // The waveform can show before the file has loaded: the seek waits for its length.
        m_seekOnceLoaded = fraction;
    }
    if (!playing())
        m_player->play();
}

void VoicemailPlayer::lengthKnown(qint64 milliseconds)
{
    setDuration(qreal(milliseconds) / 1000.0);
    // The waiting seek is emptied before seek() runs, so it is carried out once, however often a
    // length is reported.
    if (milliseconds > 0 && m_seekOnceLoaded)
        seek(*std::exchange(m_seekOnceLoaded, std::nullopt));
}

QList<qreal> VoicemailPlayer::downsample(const QList<qreal> &levels, int count)
{
    if (levels.isEmpty() || count <= 0)
        return {};
    QList<qreal> peaks(count, 0.0);
    for (qsizetype i = 0; i < levels.size(); ++i) {
        // With 480 levels and 60 bars each bar covers 8 levels: level 7 falls in bar 0, level 8 in
        // bar 1. With 2 levels and 4 bars only bars 0 and 2 are filled, and the loop below copies
        // them into 1 and 3.
        const qsizetype bar = std::min<qsizetype>(count - 1, i * count / levels.size());
        peaks[bar] = std::max(peaks[bar], levels[i]);
    }
    // Fewer levels than bars leave gaps: each empty bar takes the level before it.
    for (int i = 1; i < count; ++i)
        if (levels.size() < count && peaks[i] == 0)
            peaks[i] = peaks[i - 1];
    const qreal loudest = *std::max_element(peaks.cbegin(), peaks.cend());
    // Peaks of 0.2 and 0.5 become 0.4 and 1. Silence stays all zeros, as there is nothing to
    // divide by.
    if (loudest > 0)
        for (qreal &peak : peaks)
            peak /= loudest;
    return peaks;
}

} // namespace ostrane
