#pragma once

#include "foundation/links/MediaSource.h"
#include "foundation/session/QuorvelSession.h"
#include "ui/toasts/MacToasts.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace ostrane {

class AudioFilePlayer;
class PrivateAudioFile;
class WaveformReader;

/// Plays one recording or voicemail message at a time, each known by a key of its caller's
/// ("recording-<call>", "voicemail-<message>"): asks the server for a playable link, downloads
/// the audio to a private temporary file of its own, plays it (`AudioFilePlayer`) and reads its peaks for
/// the waveform. Results of a load that was stopped or overtaken are dropped; the file goes with
/// every stop, failure or the player itself. One per view that
/// plays (a call's detail pane, the voicemail screen). Main thread.
class VoicemailPlayer : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    /// The key of the loaded item; empty when none.
    Q_PROPERTY(QString playingID READ playingID NOTIFY playingIDChanged)
    /// The key being fetched; empty when none.
    Q_PROPERTY(QString loadingID READ loadingID NOTIFY loadingIDChanged)
    /// The waveform: peaks between 0 and 1, evenly spread over the audio.
    Q_PROPERTY(QList<qreal> peaks READ peaks NOTIFY peaksChanged)
    /// Seconds; 0 without audio.
    Q_PROPERTY(qreal duration READ duration NOTIFY durationChanged)
    Q_PROPERTY(bool playing READ playing NOTIFY playingChanged)
    /// The current time of the audio in seconds; 0 without audio.
    Q_PROPERTY(qreal position READ position NOTIFY positionChanged)
    /// The current time as "0:42".
    Q_PROPERTY(QString positionText READ positionText NOTIFY positionChanged)

public:
    /// How many bars the waveform has.
    static constexpr int peakCount = 60;

    explicit VoicemailPlayer(QObject *parent = nullptr);
    ~VoicemailPlayer() override;

    QString playingID() const { return m_playingID; }
    QString loadingID() const { return m_loadingID; }
    const QList<qreal> &peaks() const { return m_peaks; }
    qreal duration() const { return m_duration; }
    bool playing() const;
    qreal position() const;
    QString positionText() const;
    /// The loaded audio's private file; empty when none.
    QString filePath() const;

    /// Toggles pause and play of the loaded item; otherwise stops it, fetches the item of that
    /// key and plays it. A failure shows "Couldn’t play it. " and the reason as an error toast.
    QCoro::Task<> play(QString key, MediaSource source, QuorvelSession *session, MacToasts *toasts);
    /// The same for QML: a recording of a call (`boxID` empty) or a voicemail message.
    Q_INVOKABLE void playItem(const QString &key, const QString &callID, const QString &boxID, const QString &messageID,
                              ostrane::QuorvelSession *session, ostrane::MacToasts *toasts);
    /// Stops and forgets the audio: pending loads are abandoned, the file deleted.
    Q_INVOKABLE void stop();
    /// Moves to that fraction of the audio (clamped) and plays; nothing without audio. Before
    /// the file's length is known it plays, and moves there once it is.
    Q_INVOKABLE void seek(qreal fraction);

    /// The temporary file's name for a key: "media-" and the key's letters, numbers and "-".
    static QString fileBaseName(const QString &key);

    /// `count` peaks of `levels` (any length): the highest level of each of as many equal
    /// stretches, scaled so that the loudest is 1. Pure.
    static QList<qreal> downsample(const QList<qreal> &levels, int count);

Q_SIGNALS:
    void playingIDChanged();
    void loadingIDChanged();
    void peaksChanged();
    void durationChanged();
    void playingChanged();
    void positionChanged();

private:
    void setLoadingID(const QString &key);
    void setPlayingID(const QString &key);
    void setPeaks(QList<qreal> peaks);
    void setDuration(qreal duration);
    /// The player read the file's length: the duration, and a seek that waited for it.
    void lengthKnown(qint64 milliseconds);
    /// Reads the file's peaks; a stop or the next item cancels the reading.
    void readPeaks(const QString &path);
    /// The audio could not be played (not audio, say an error page): stop, then say why.
    void failedToPlay(const QString &reason);

    QString m_playingID;
    QString m_loadingID;
    QList<qreal> m_peaks;
    qreal m_duration = 0;
    /// Where a seek made before the file's length was known goes, as a share of it.
    std::optional<qreal> m_seekOnceLoaded;
    /// Bumped by every play of a new item and every stop.
    quint64 m_generation = 0;
    AudioFilePlayer *m_player = nullptr;
    std::unique_ptr<PrivateAudioFile> m_file;
    std::unique_ptr<WaveformReader> m_peaksReader;
    /// Where the loaded item's playback failure is told.
    QPointer<MacToasts> m_toasts;
};

} // namespace ostrane
