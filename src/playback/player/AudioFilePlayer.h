#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <gst/gst.h>

namespace ostrane {

/// Plays one audio file on the default speaker: a GStreamer playbin driven from the main thread.
/// Nothing here waits for the streaming threads: state changes run on their own, and what the
/// threads report (loaded, the end, an error) reaches this object through its event queue. A
/// seek or a rate asked for before the file has loaded is applied once it has. Made paused at
/// the start; `play` starts it.
class AudioFilePlayer : public QObject
{
    Q_OBJECT
public:
    explicit AudioFilePlayer(const QString &path, QObject *parent = nullptr);
    ~AudioFilePlayer() override;

    bool isPlaying() const { return m_playing; }
    /// Played to its end, and not started or moved since.
    bool atEnd() const { return m_atEnd; }
    /// Milliseconds from the start: where playback is now, or where a seek put it.
    qint64 position() const;
    /// Milliseconds; 0 until the file has loaded.
    qint64 duration() const { return m_duration; }

    /// Plays from the position (from the start again once it has played to its end).
    void play();
    void pause();
    void setPosition(qint64 milliseconds);
    /// Playback speed; the pitch stays.
    void setRate(double rate);

Q_SIGNALS:
    void playingChanged();
    /// While playing, a few times a second; and on every seek.
    void positionChanged(qint64 milliseconds);
    void durationChanged(qint64 milliseconds);
    void finished();
    void failed(const QString &reason);

private:
    struct Bus;

    void handle(GstMessage *message);
    void loaded();
    void seekPipeline();
    void readDuration();
    void tick();
    void setPlaying(bool playing);

    GstElement *m_pipeline = nullptr;
    QTimer m_ticker;
    bool m_loaded = false;
    bool m_playing = false;
    bool m_atEnd = false;
    /// Failed since the last `play`: the pipeline is stopped, later reports of it are dropped.
    bool m_failed = false;
    qint64 m_duration = 0;
    qint64 m_position = 0;
    double m_rate = 1.0;
    /// A seek (or a rate, which is a seek) waiting for the file to load.
    bool m_seekPending = false;
    /// A seek the pipeline is carrying out: until it is done, its position is the one asked for.
    bool m_seeking = false;
};

} // namespace ostrane
