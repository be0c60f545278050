#pragma once

#include <QObject>
#include <QString>

namespace ostrane {

/// Plays one audio file on the default speaker. Made paused at the start; `play` starts it. A
/// seek or a rate asked for before the file has loaded is applied once it has. Main thread.
class AudioFilePlayer : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool isPlaying() const = 0;
    /// Played to its end, and not started or moved since.
    virtual bool atEnd() const = 0;
    /// Milliseconds from the start: where playback is now, or where a seek put it.
    virtual qint64 position() const = 0;
    /// Milliseconds; 0 until the file has loaded.
    virtual qint64 duration() const = 0;

    /// Plays from the position (from the start again once it has played to its end).
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void setPosition(qint64 milliseconds) = 0;
    /// Playback speed; the pitch stays.
    virtual void setRate(double rate) = 0;

Q_SIGNALS:
    void playingChanged();
    /// While playing, a few times a second; and on every seek.
    void positionChanged(qint64 milliseconds);
    void durationChanged(qint64 milliseconds);
    void finished();
    void failed(const QString &reason);
};

} // namespace ostrane
