/*
 * Plays one call's recording and keeps the clock, the transcript lines and the waveform in step
 * with it. A first play() fetches the audio, writes it to a file and hands that file to an
 * AudioFilePlayer; a later one resumes that player. While it runs, a ticker copies its position
 * into m_position, from which the clock texts and the line indexes follow. Before anything is
 * loaded, seek() moves m_position alone, and the load picks it up. Positions are seconds here and
 * milliseconds in the player and the hold spans.
 */
#include "playback/transcript/TranscriptPlayer.h"

#include "calling/media/AudioFilePlayer.h"
#include "history/numbers/DurationClock.h"
#include "history/transcript/TranscriptWords.h"
#include "playback/engine/AudioFiles.h"
#include "playback/fetch/PrivateAudioFile.h"
#include "playback/fetch/RecordingFetch.h"
#include "playback/waveform/WaveformReader.h"
#include "ui/toasts/MacToasts.h"
#include "ui/toasts/ToastFailures.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QUuid>

#include <algorithm>
#include <cmath>

Q_LOGGING_CATEGORY(lcTranscriptPlayer, "ostrane.playback.transcript")

namespace ostrane {

TranscriptPlayer::TranscriptPlayer(QObject *parent)
    : QObject(parent)
{
    m_ticker.setInterval(100);
    // Qt's default coarse timer may drift by five percent; the precise type keeps the steps of the
    // clock and the lines even.
    m_ticker.setTimerType(Qt::PreciseTimer);
    connect(&m_ticker, &QTimer::timeout, this, &TranscriptPlayer::tick);
}

TranscriptPlayer::~TranscriptPlayer()
{
    stop();
}

QString TranscriptPlayer::positionText() const
{
    return ostrane::clockText(m_position);
}

QString TranscriptPlayer::clockText() const
{
    return ostrane::clockText(m_position) + u" / "_qs + ostrane::clockText(length());
}

QString TranscriptPlayer::clockOf(double seconds)
{
    return ostrane::clockText(seconds);
}

QStringList TranscriptPlayer::rateLabels()
{
    QStringList labels;
    // int(1.5f) would cut to 1, so that rate has its own text; 2.0f becomes "2×" through the int.
    for (const float rate : rates())
        labels.append(rate == 1.5f ? u"1.5×"_qs : QString::number(int(rate)) + u'×');
    return labels;
}

void TranscriptPlayer::chooseRate(int index)
{
    // An index outside the list is ignored, among them the -1 that rateIndex() gives for a rate
    // not offered.
    if (index >= 0 && index < rates().size())
        setRate(rates().at(index));
}

QString TranscriptPlayer::filePath() const
{
    return m_file ? m_file->path() : QString();
}

void TranscriptPlayer::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    Q_EMIT loadingChanged();
}

void TranscriptPlayer::setPlaying(bool playing)
{
    if (m_playing == playing)
        return;
    m_playing = playing;
    Q_EMIT playingChanged();
}

void TranscriptPlayer::setDuration(double duration)
{
    if (m_duration == duration)
        return;
    // The length is derived, so it is compared across the change. With a fallback of 245 and a
    // duration going from 0 to 245 it stays 245, and only durationChanged goes out.
    const double before = length();
    m_duration = duration;
    Q_EMIT durationChanged();
    if (length() != before) {
        Q_EMIT lengthChanged();
        Q_EMIT clockTextChanged();
    }
}

void TranscriptPlayer::setPosition(double position)
{
    if (m_position == position)
        return;
    m_position = position;
    Q_EMIT positionChanged();
    Q_EMIT clockTextChanged();
}

void TranscriptPlayer::setLines(QList<CallTranscript::Line> lines)
{
    // A new list can put other lines at the same position, so the indexes are worked out again
    // without waiting for a tick.
    m_lines = std::move(lines);
    updateLines();
}

void TranscriptPlayer::setHolds(QList<TranscriptPage::HoldSpan> holds)
{
    if (m_holds == holds)
        return;
    m_holds = std::move(holds);
    Q_EMIT holdsChanged();
}

void TranscriptPlayer::setFallbackLength(double seconds)
{
    if (m_fallbackLength == seconds)
        return;
    // While a duration is loaded, length() ignores the fallback, so a new one is stored without a
    // length or clock signal.
    const double before = length();
    m_fallbackLength = seconds;
    if (length() != before) {
        Q_EMIT lengthChanged();
        Q_EMIT clockTextChanged();
    }
}

void TranscriptPlayer::setSkipHold(bool skip)
{
    if (m_skipHold == skip)
        return;
    m_skipHold = skip;
    Q_EMIT skipHoldChanged();
}

void TranscriptPlayer::updateLines()
{
    const int current = TranscriptPage::currentLineIndex(m_lines, m_position);
    const int active = TranscriptPage::lineIndex(m_lines, m_position);
    if (current != m_currentLine) {
        m_currentLine = current;
        Q_EMIT currentLineChanged();
    }
    if (active != m_activeLine) {
        m_activeLine = active;
        Q_EMIT activeLineChanged();
    }
}

QCoro::Task<> TranscriptPlayer::play(std::optional<double> start, QString callId, QuorvelSession *session,
                                     MacToasts *toasts)
{
    // The player and the toasts may both go while the fetch is awaited; these pointers then read
    // null.
    QPointer self(this);
    QPointer guardToasts(toasts);
    // Comes before the checks below, so a second call during a fetch still moves the position, and
    // the first call starts playing from there.
    if (start)
        seek(*start);
    const quint64 dropped = m_dropped;
    if (m_media) {
        m_media->play();
        setPlaying(true);
        startTicker();
        co_return;
    }
    if (m_loading)
        co_return;
    setLoading(true);
    const auto fail = [&](const std::exception_ptr &error) {
        setLoading(false);
        reportFailure(toastFailures(guardToasts), error, u"Couldn’t play the recording. "_qs);
    };
    FetchedAudio audio;
    try {
        audio = co_await fetchRecording(session, MediaSource::recording(callId), false);
    } catch (...) {
        // fail() works on members through setLoading, so it runs only while the player still
        // exists.
        if (self)
            fail(std::current_exception());
        co_return;
    }
    if (!self)
        co_return;
    // Example: the count was 3 when the fetch began and a pause made it 4. The audio is let go
    // before a file is written, and loading ends so that a later play() can fetch again.
    if (dropped != m_dropped) {
        setLoading(false);
        co_return;
    }
    try {
        // Nothing has been awaited since the check of self above, so the failure path here needs
        // no second one.
        m_file = PrivateAudioFile::write(audio.bytes,
                                         u"call-"_qs + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(),
                                         audioExtension(audio.url));
    } catch (...) {
        fail(std::current_exception());
        co_return;
    }

    m_media = AudioFiles::player(m_file->path(), this);
    m_media->setRate(m_rate);
    connect(m_media, &AudioFilePlayer::durationChanged, this, [this](qint64 ms) { setDuration(double(ms) / 1000.0); });
    connect(m_media, &AudioFilePlayer::finished, this, &TranscriptPlayer::reachedEnd);
    // The toast function is made now and kept by the connection, so a failure long after play()
    // has returned can still be shown.
    connect(m_media, &AudioFilePlayer::failed, this, [this, failed = toastFailures(guardToasts)](const QString &text) {
        failed(u"Couldn’t play the recording. "_qs + text);
        stop();
    });
    // A seek made before the player existed changed m_position alone; 12.5 seconds is handed over
    // here as 12500 ms.
    if (m_position > 0)
        m_media->setPosition(qint64(m_position * 1000.0));
    readPeaks(m_file->path());
    setLoading(false);
    m_media->play();
    setPlaying(true);
    startTicker();
}

void TranscriptPlayer::startTicker()
{
    m_ticker.start();
}

void TranscriptPlayer::tick()
{
    if (!m_media) {
        m_ticker.stop();
        return;
    }
    // A player that is silent but not at its end leaves the position as it is, and the ticker goes
    // on. The end can be noticed here or by the finished signal, whichever comes first.
    if (!m_media->isPlaying()) {
        if (m_media->atEnd())
            reachedEnd();
        return;
    }
    const double t = double(m_media->position()) / 1000.0;
    // With a hold from 10000 to 20000 ms, 12000 jumps to 20.0 s while 19800 plays on, being past
    // 19750. The 250 ms margin keeps a seek that lands slightly early from jumping again; a hold
    // of 250 ms or less is not skipped.
    if (m_skipHold)
        for (const TranscriptPage::HoldSpan &span : std::as_const(m_holds))
            if (t * 1000.0 >= double(span.startMs) && t * 1000.0 < double(span.endMs) - 250) {
                seek(double(span.endMs) / 1000.0);
                return;
            }
    setPosition(t);
    updateLines();
}

void TranscriptPlayer::reachedEnd()
{
    // The second of two notices of the same end stops here, as does one that comes after a pause.
    if (!m_playing)
        return;
    m_ticker.stop();
    setPlaying(false);
    // The recording stays loaded and rewound, so the next play() starts it from the beginning
    // without a fetch.
    if (m_media)
        m_media->setPosition(0);
    setPosition(0);
    updateLines();
}

void TranscriptPlayer::pause()
{
    ++m_dropped;
    if (m_media)
        m_media->pause();
    setPlaying(false);
    m_ticker.stop();
}

void TranscriptPlayer::stop()
{
    ++m_dropped;
    m_ticker.stop();
    if (m_media) {
        m_media->pause();
        // Disconnected before the pointer is dropped, so nothing the old player still emits can
        // reach a player loaded later.
        m_media->disconnect(this);
        // Not deleted here: a failure of the player's own ends up here.
        m_media->deleteLater();
        m_media = nullptr;
    }
    setPlaying(false);
    // With the duration at 0, length() falls back to the transcript's length.
    setDuration(0);
    if (m_peaks) {
        m_peaks.reset();
        Q_EMIT peaksChanged();
    }
    m_peaksReader.reset();
    m_file.reset();
}

void TranscriptPlayer::seek(double seconds)
{
    // Without a known length the wanted time is its own upper bound. With a length of 245, 300
    // becomes 245 and -5 becomes 0; a value that is not finite becomes 0.
    const double upper = length() > 0 ? length() : seconds;
    const double target = std::clamp(std::isfinite(seconds) ? seconds : 0.0, 0.0, std::max(upper, 0.0));
    if (m_media)
        m_media->setPosition(qint64(std::llround(target * 1000.0)));
    setPosition(target);
    updateLines();
}

void TranscriptPlayer::setRate(float rate)
{
    if (m_rate != rate) {
        m_rate = rate;
        Q_EMIT rateChanged();
    }
    applyRate();
}

void TranscriptPlayer::applyRate()
{
    if (m_media)
        m_media->setRate(m_rate);
}

void TranscriptPlayer::readPeaks(const QString &path)
{
    // Peaks belong to the file they were read from: a stop or a newer recording cancels them.
    m_peaksReader = std::make_unique<WaveformReader>(path, peakBins, [this](const WaveformReading &reading) {
        // A reading without peaks is stored too, which leaves peakChannels() at 0. The bare this
        // is enough because the player owns the reader, which makes no call once destroyed.
        if (!reading.peaks)
            qCInfo(lcTranscriptPlayer) << "the recording's waveform could not be read:" << reading.problem;
        m_peaks = reading.peaks;
        Q_EMIT peaksChanged();
    });
}

} // namespace ostrane
