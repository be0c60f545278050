#pragma once

#include "history/transcript/CallTranscript.h"
#include "history/transcript/TranscriptPage.h"
#include "playback/waveform/WaveformPeaks.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace ostrane {

class AudioFilePlayer;

class MacToasts;
class PrivateAudioFile;
class QuorvelSession;
class WaveformReader;

/// The recording player of the page of one call: fetches the call's recording once asked to
/// play, keeps it in a private temporary file while it plays (`AudioFilePlayer`) at 1, 1.5 or 2
/// times the speed, follows the transcript line by line ten times a second, jumps over hold
/// music on request, and reads the waveform's peaks per channel off the main thread. Before a
/// recording is loaded the transcript's length stands in. A load that the user paused or
/// stopped meanwhile is dropped. One per open page; main thread.
class TranscriptPlayer : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the page of a call")
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(bool playing READ playing NOTIFY playingChanged)
    /// Seconds of the loaded recording; 0 before loading and after stop.
    Q_PROPERTY(double duration READ duration NOTIFY durationChanged)
    Q_PROPERTY(double position READ position NOTIFY positionChanged)
    /// The position as a clock ("1:23").
    Q_PROPERTY(QString positionText READ positionText NOTIFY positionChanged)
    /// The position over the length ("1:23 / 4:05").
    Q_PROPERTY(QString clockText READ clockText NOTIFY clockTextChanged)
    /// The speeds offered: "1×", "1.5×", "2×".
    Q_PROPERTY(QStringList rateLabels READ rateLabels CONSTANT)
    /// Which of them is chosen; -1 for another rate.
    Q_PROPERTY(int rateIndex READ rateIndex NOTIFY rateChanged)
    Q_PROPERTY(float rate READ rate WRITE setRate NOTIFY rateChanged)
    /// The last line that has started at the position; -1 before the first.
    Q_PROPERTY(int currentLine READ currentLine NOTIFY currentLineChanged)
    /// The line being spoken at the position; -1 in a pause between lines.
    Q_PROPERTY(int activeLine READ activeLine NOTIFY activeLineChanged)
    /// The recording's length, or the transcript's until a recording is loaded.
    Q_PROPERTY(double length READ length NOTIFY lengthChanged)
    Q_PROPERTY(bool hasHolds READ hasHolds NOTIFY holdsChanged)
    Q_PROPERTY(bool skipHold READ skipHold WRITE setSkipHold NOTIFY skipHoldChanged)
    /// Audio channels with a waveform; 0 until one has been read.
    Q_PROPERTY(int peakChannels READ peakChannels NOTIFY peaksChanged)

public:
    /// Waveform values per channel.
    static constexpr int peakBins = 480;
    /// The speeds offered.
    static QList<float> rates() { return {1.0f, 1.5f, 2.0f}; }

    explicit TranscriptPlayer(QObject *parent = nullptr);
    ~TranscriptPlayer() override;

    bool loading() const { return m_loading; }
    bool playing() const { return m_playing; }
    double duration() const { return m_duration; }
    double position() const { return m_position; }
    float rate() const { return m_rate; }
    QString positionText() const;
    QString clockText() const;
    static QStringList rateLabels();
    int rateIndex() const { return int(rates().indexOf(m_rate)); }
    /// Chooses the speed of that label.
    Q_INVOKABLE void chooseRate(int index);
    /// A time as the page's clocks write it.
    Q_INVOKABLE static QString clockOf(double seconds);
    int currentLine() const { return m_currentLine; }
    int activeLine() const { return m_activeLine; }
    double length() const { return m_duration > 0 ? m_duration : m_fallbackLength; }
    const QList<CallTranscript::Line> &lines() const { return m_lines; }
    const QList<TranscriptPage::HoldSpan> &holds() const { return m_holds; }
    bool hasHolds() const { return !m_holds.isEmpty(); }
    bool skipHold() const { return m_skipHold; }
    void setSkipHold(bool skip);
    const std::optional<ChannelPeaks> &peaks() const { return m_peaks; }
    int peakChannels() const { return m_peaks ? int(m_peaks->size()) : 0; }
    /// The file of the loaded recording; empty when none.
    QString filePath() const;

    /// The transcript's inputs: shown lines, hold stretches and the length they give.
    void setLines(QList<CallTranscript::Line> lines);
    void setHolds(QList<TranscriptPage::HoldSpan> holds);
    void setFallbackLength(double seconds);

    /// Optionally seeks to `start`, then resumes the loaded recording or fetches it and plays
    /// it; while a fetch is under way a second call does nothing more. A failure shows
    /// "Couldn’t play the recording. " and the reason as an error toast.
    QCoro::Task<> play(std::optional<double> start, QString callId, QuorvelSession *session, MacToasts *toasts);
    /// Pauses, and drops a fetch under way.
    Q_INVOKABLE void pause();
    /// Drops the recording and deletes its file; the position and the choices stay.
    Q_INVOKABLE void stop();
    /// Moves the position, clamped to the length when one is known; playing or not, as it was.
    Q_INVOKABLE void seek(double seconds);
    void setRate(float rate);

    /// One step of the ticker: follows the recording, skips hold music, notices the end.
    void tick();

Q_SIGNALS:
    void loadingChanged();
    void playingChanged();
    void durationChanged();
    void positionChanged();
    void clockTextChanged();
    void rateChanged();
    void currentLineChanged();
    void activeLineChanged();
    void lengthChanged();
    void holdsChanged();
    void skipHoldChanged();
    void peaksChanged();

private:
    void setLoading(bool loading);
    void setPlaying(bool playing);
    void setDuration(double duration);
    void setPosition(double position);
    void updateLines();
    void startTicker();
    void applyRate();
    void readPeaks(const QString &path);
    void reachedEnd();

    bool m_loading = false;
    bool m_playing = false;
    double m_duration = 0;
    double m_position = 0;
    float m_rate = 1.0f;
    int m_currentLine = -1;
    int m_activeLine = -1;
    QList<CallTranscript::Line> m_lines;
    double m_fallbackLength = 0;
    std::optional<ChannelPeaks> m_peaks;
    QList<TranscriptPage::HoldSpan> m_holds;
    bool m_skipHold = false;
    AudioFilePlayer *m_media = nullptr;
    std::unique_ptr<PrivateAudioFile> m_file;
    /// Reads the peaks of `m_file`; goes, cancelled, with it.
    std::unique_ptr<WaveformReader> m_peaksReader;
    QTimer m_ticker;
    /// Bumped by pause and stop: a fetch that returns after either is dropped.
    quint64 m_dropped = 0;
};

} // namespace ostrane
