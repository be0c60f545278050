#include "playback/engine/AudioFiles.h"

#include "calling/media/AudioFileEngine.h"
#include "calling/media/AudioFilePlayer.h"
#include "calling/media/MediaModule.h"
#include "calling/media/MediaRoomError.h"

#include <QCoreApplication>

namespace ostrane {

namespace {

/// The engine in use; none until one is loaded or given.
AudioFileEngine *&currentEngine()
{
    static AudioFileEngine *engine = nullptr;
    return engine;
}

/// What stands for a player when recordings cannot be played: asked to play, it fails.
class UnplayableFile final : public AudioFilePlayer
{
public:
    UnplayableFile(QString reason, QObject *parent)
        : AudioFilePlayer(parent)
        , m_reason(std::move(reason))
    {
    }

    bool isPlaying() const override { return false; }
    bool atEnd() const override { return false; }
    qint64 position() const override { return 0; }
    qint64 duration() const override { return 0; }
    // Later, as a player reports its failures: the caller is still setting it up.
    void play() override
    {
        QMetaObject::invokeMethod(
            this, [this] { Q_EMIT failed(m_reason); }, Qt::QueuedConnection);
    }
    void pause() override {}
    void setPosition(qint64) override {}
    void setRate(double) override {}

private:
    QString m_reason;
};

} // namespace

AudioFileEngine *AudioFiles::engine(QString &problem)
{
    AudioFileEngine *&engine = currentEngine();
    if (!engine) {
        try {
            engine = &media_module::loadAudioFiles(QCoreApplication::applicationDirPath());
        } catch (const MediaRoomError &error) {
            problem = error.description();
        }
    }
    return engine;
}

void AudioFiles::use(AudioFileEngine &engine)
{
    currentEngine() = &engine;
}

AudioFilePlayer *AudioFiles::player(const QString &path, QObject *parent)
{
    QString problem;
    if (AudioFileEngine *files = engine(problem))
        return files->makePlayer(path, parent);
    return new UnplayableFile(problem, parent);
}

} // namespace ostrane
