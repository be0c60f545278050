#pragma once

#include "calling/media/AudioFilePlayer.h"

#include <QTimer>

#include <gst/gst.h>

namespace ostrane {

/// The player of one audio file on GStreamer: a playbin driven from the main thread. Nothing
/// here waits for the streaming threads: state changes run on their own, and what the threads
/// report (loaded, the end, an error) reaches this object through its event queue.
class GstAudioFilePlayer final : public AudioFilePlayer
{
    Q_OBJECT
public:
    explicit GstAudioFilePlayer(const QString &path, QObject *parent = nullptr);
    ~GstAudioFilePlayer() override;

    bool isPlaying() const override { return m_playing; }
    bool atEnd() const override { return m_atEnd; }
    qint64 position() const override;
    qint64 duration() const override { return m_duration; }

    void play() override;
    void pause() override;
    void setPosition(qint64 milliseconds) override;
    void setRate(double rate) override;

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
