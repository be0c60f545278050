#pragma once

#include <QAudioFormat>
#include <QByteArray>
#include <QIODevice>

#include <functional>

namespace ostrane {

/// Where an audio source writes what it captures: cuts the stream into buffers of 2048 frames
/// and hands each buffer's level (0 for −60 dBFS and below, 1 for 0 dBFS, linear in decibels,
/// from the first channel) to `deliver`. Runs on whichever thread the source writes from, and
/// touches nothing but its own buffer.
class LevelTap final : public QIODevice
{
    Q_OBJECT

public:
    static constexpr qsizetype framesPerBuffer = 2048;

    LevelTap(QAudioFormat format, std::function<void(float)> deliver, QObject *parent = nullptr);

    /// The level of one buffer of the first channel's samples, each from −1 to 1; none for an
    /// empty buffer.
    static std::optional<float> levelOf(const QList<float> &samples);

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 length) override;

private:
    QAudioFormat m_format;
    std::function<void(float)> m_deliver;
    QByteArray m_pending;
};

} // namespace ostrane
