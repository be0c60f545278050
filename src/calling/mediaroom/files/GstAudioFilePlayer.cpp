#include "calling/mediaroom/files/GstAudioFilePlayer.h"

#include "calling/mediaroom/elements/GstSupport.h"
#include "calling/mediaroom/files/AudioFailureReason.h"

#include <QLoggingCategory>
#include <QUrl>

#include <gst/gst.h>

#include <memory>
#include <utility>

Q_LOGGING_CATEGORY(lcFilePlayer, "ostrane.playback.file")

namespace {

/// How often the position is read while playing.
constexpr int kTickMs = 100;

/// playbin's flags: audio only, with its own volume (no video or subtitle branches).
constexpr guint kAudioOnly = 0x2 | 0x10;

} // namespace

namespace ostrane {

/// The bus's hand-over from the streaming threads to the main thread.
struct GstAudioFilePlayer::Bus {
    static GstBusSyncReply onMessage(GstBus *, GstMessage *message, gpointer data)
    {
        auto *player = static_cast<GstAudioFilePlayer *>(data);
        switch (GST_MESSAGE_TYPE(message)) {
        case GST_MESSAGE_ASYNC_DONE:
        case GST_MESSAGE_EOS:
        case GST_MESSAGE_ERROR:
        case GST_MESSAGE_DURATION_CHANGED: {
            // The message travels with the call and is freed with it, delivered or not.
            std::shared_ptr<GstMessage> held(gst_message_ref(message), gst_message_unref);
            QMetaObject::invokeMethod(
                player, [player, held] { player->handle(held.get()); }, Qt::QueuedConnection);
            break;
        }
        default:
            break;
        }
        // A handler that drops a message owns it.
        gst_message_unref(message);
        return GST_BUS_DROP;
    }
};

GstAudioFilePlayer::GstAudioFilePlayer(const QString &path, QObject *parent)
    : AudioFilePlayer(parent)
{
    m_ticker.setInterval(kTickMs);
    connect(&m_ticker, &QTimer::timeout, this, &GstAudioFilePlayer::tick);
    gst::ensureInitialised();
    m_pipeline = gst_element_factory_make("playbin", nullptr);
    if (!m_pipeline) {
        QMetaObject::invokeMethod(
            this, [this] { Q_EMIT failed(QStringLiteral("This computer has no audio player.")); },
            Qt::QueuedConnection);
        return;
    }
    gst_object_ref_sink(m_pipeline);
    g_object_set(m_pipeline, "uri", QUrl::fromLocalFile(path).toEncoded().constData(), "flags", kAudioOnly, nullptr);
    // Keeps the pitch when the speed changes.
    if (GstElement *tempo = gst_element_factory_make("scaletempo", nullptr))
        g_object_set(m_pipeline, "audio-filter", tempo, nullptr);
    // On the system clock, as the app's other pipelines. On the sound server's stream clock, a
    // flushing seek while playing left the sink waiting, up to a second and more, for that clock
    // to move on again before it wrote the new place's audio. Nor is the sink slaved to the
    // system clock: its stream's clock stands still while paused, and after a pause, a seek and
    // play the skew correction dropped everything that followed.
    if (GstElement *sink = gst_element_factory_make("pulsesink", nullptr)) {
        gst_util_set_object_arg(G_OBJECT(sink), "slave-method", "none");
        g_object_set(m_pipeline, "audio-sink", sink, nullptr);
    }
    GstClock *clock = gst_system_clock_obtain();
    gst_pipeline_use_clock(GST_PIPELINE(m_pipeline), clock);
    gst_object_unref(clock);
    GstBus *bus = gst_pipeline_get_bus(GST_PIPELINE(m_pipeline));
    gst_bus_set_sync_handler(bus, Bus::onMessage, this, nullptr);
    gst_object_unref(bus);
    gst_element_set_state(m_pipeline, GST_STATE_PAUSED);
}

GstAudioFilePlayer::~GstAudioFilePlayer()
{
    if (!m_pipeline)
        return;
    // Stopping joins the streaming threads, so no message is handed over once the handler is gone.
    gst_element_set_state(m_pipeline, GST_STATE_NULL);
    GstBus *bus = gst_pipeline_get_bus(GST_PIPELINE(m_pipeline));
    gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
    gst_object_unref(bus);
    gst_object_unref(m_pipeline);
}

qint64 GstAudioFilePlayer::position() const
{
    gint64 now = 0;
    if (m_playing && m_loaded && !m_seekPending && !m_seeking
        && gst_element_query_position(m_pipeline, GST_FORMAT_TIME, &now) && now >= 0)
        return now / GST_MSECOND;
    return m_position;
}

void GstAudioFilePlayer::play()
{
    if (!m_pipeline || m_playing)
        return;
    if (std::exchange(m_failed, false))
        gst_element_set_state(m_pipeline, GST_STATE_PAUSED);
    if (m_atEnd)
        setPosition(0);
    // Until the file has loaded it stays paused: a seek waiting for the load is made first.
    if (m_loaded)
        gst_element_set_state(m_pipeline, GST_STATE_PLAYING);
    setPlaying(true);
}

void GstAudioFilePlayer::pause()
{
    if (!m_pipeline || !m_playing)
        return;
    m_position = position();
    gst_element_set_state(m_pipeline, GST_STATE_PAUSED);
    setPlaying(false);
}

void GstAudioFilePlayer::setPosition(qint64 milliseconds)
{
    m_position = std::max<qint64>(0, milliseconds);
    m_atEnd = false;
    m_seekPending = true;
    if (m_loaded)
        seekPipeline();
    Q_EMIT positionChanged(m_position);
}

void GstAudioFilePlayer::setRate(double rate)
{
    if (rate <= 0 || rate == m_rate)
        return;
    m_position = position();
    m_rate = rate;
    m_seekPending = true;
    if (m_loaded)
        seekPipeline();
}

void GstAudioFilePlayer::seekPipeline()
{
    // After an end the pipeline no longer runs: the seek takes it back to where it can.
    const auto flags = GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE);
    m_seeking = gst_element_seek(m_pipeline, m_rate, GST_FORMAT_TIME, flags, GST_SEEK_TYPE_SET,
                                 m_position * GST_MSECOND, GST_SEEK_TYPE_NONE, GST_CLOCK_TIME_NONE);
    if (!m_seeking)
        qCInfo(lcFilePlayer) << "a seek to" << m_position << "ms was refused";
    m_seekPending = false;
}

void GstAudioFilePlayer::handle(GstMessage *message)
{
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_ASYNC_DONE:
        // Done loading, or done with a seek: the pipeline tells where it is again.
        m_seeking = false;
        if (!m_loaded)
            loaded();
        break;
    case GST_MESSAGE_DURATION_CHANGED:
        readDuration();
        break;
    case GST_MESSAGE_EOS:
        m_position = m_duration;
        m_atEnd = true;
        gst_element_set_state(m_pipeline, GST_STATE_PAUSED);
        setPlaying(false);
        Q_EMIT positionChanged(m_position);
        Q_EMIT finished();
        break;
    case GST_MESSAGE_ERROR: {
        if (m_failed)
            break; // several elements report the one failure
        m_failed = true;
        const QString reason = audioFailureReason(message, "playback");
        gst_element_set_state(m_pipeline, GST_STATE_NULL);
        m_loaded = false;
        m_seeking = false;
        setPlaying(false);
        Q_EMIT failed(reason);
        break;
    }
    default:
        break;
    }
}

void GstAudioFilePlayer::loaded()
{
    m_loaded = true;
    readDuration();
    if (m_seekPending)
        seekPipeline();
    if (m_playing)
        gst_element_set_state(m_pipeline, GST_STATE_PLAYING);
}

void GstAudioFilePlayer::readDuration()
{
    gint64 length = 0;
    if (!gst_element_query_duration(m_pipeline, GST_FORMAT_TIME, &length) || length < 0)
        return;
    const qint64 milliseconds = length / GST_MSECOND;
    if (milliseconds == m_duration)
        return;
    m_duration = milliseconds;
    Q_EMIT durationChanged(m_duration);
}

void GstAudioFilePlayer::tick()
{
    const qint64 now = position();
    if (now == m_position)
        return;
    m_position = now;
    Q_EMIT positionChanged(now);
}

void GstAudioFilePlayer::setPlaying(bool playing)
{
    if (playing)
        m_ticker.start();
    else
        m_ticker.stop();
    if (m_playing == playing)
        return;
    m_playing = playing;
    Q_EMIT playingChanged();
}

} // namespace ostrane
