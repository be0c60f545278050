#pragma once

#include "calling/mediaroom/elements/GstSupport.h"

#include <QElapsedTimer>
#include <QString>
#include <QtDebug>

#include <gst/gst.h>

#include <sys/resource.h>

#include <atomic>
#include <memory>
#include <optional>
#include <utility>

namespace ostrane::test {

/// The process's processor time so far, in milliseconds.
inline double processCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

/// Counts the bytes that reach the sink of the pipeline's element of that name, as they come.
inline std::shared_ptr<std::atomic<qint64>> countBytesReaching(GstElement *pipeline, const char *name)
{
    auto bytes = std::make_shared<std::atomic<qint64>>(0);
    GstElement *element = gst_bin_get_by_name(GST_BIN(pipeline), name);
    GstPad *sink = gst_element_get_static_pad(element, "sink");
    gst_pad_add_probe(
        sink, GST_PAD_PROBE_TYPE_BUFFER,
        [](GstPad *, GstPadProbeInfo *info, gpointer data) {
            **static_cast<std::shared_ptr<std::atomic<qint64>> *>(data) +=
                qint64(gst_buffer_get_size(GST_PAD_PROBE_INFO_BUFFER(info)));
            return GST_PAD_PROBE_OK;
        },
        new std::shared_ptr<std::atomic<qint64>>(bytes),
        [](gpointer data) { delete static_cast<std::shared_ptr<std::atomic<qint64>> *>(data); });
    gst_object_unref(sink);
    gst_object_unref(element);
    return bytes;
}

/// A GStreamer pipeline from gst-launch's words, for tests of our sound elements: started,
/// stopped against the clock, and the first error it posts. Stopped and freed with it.
class TestPipeline
{
public:
    explicit TestPipeline(const QString &description)
    {
        gst::ensureInitialised();
        GError *error = nullptr;
        m_pipeline = gst_parse_launch(description.toUtf8().constData(), &error);
        if (error) {
            qWarning() << error->message;
            g_error_free(error);
        }
    }

    ~TestPipeline()
    {
        stop();
        gst_object_unref(m_pipeline);
    }

    TestPipeline(const TestPipeline &) = delete;
    TestPipeline &operator=(const TestPipeline &) = delete;

    GstElement *pipeline() const { return m_pipeline; }
    void play() const { gst_element_set_state(m_pipeline, GST_STATE_PLAYING); }
    /// Stops it: its threads are done when this returns. A pipeline whose streaming threads
    /// write into members of a derived class stops in that class's destructor, before they go.
    void stop() const { gst_element_set_state(m_pipeline, GST_STATE_NULL); }

    /// An element by its name (a new reference).
    GstElement *element(const char *name) const { return gst_bin_get_by_name(GST_BIN(m_pipeline), name); }

    /// How long it takes the pipeline to stop.
    qint64 stopMs() const
    {
        QElapsedTimer clock;
        clock.start();
        gst_element_set_state(m_pipeline, GST_STATE_NULL);
        return clock.elapsed();
    }

    /// The pipeline's running time now.
    GstClockTime runningTime() const
    {
        GstClock *clock = gst_element_get_clock(m_pipeline);
        const GstClockTime now = gst_clock_get_time(clock) - gst_element_get_base_time(m_pipeline);
        gst_object_unref(clock);
        return now;
    }

    /// Plays it to the end of its stream within `ms`: false, with what it posted instead in the
    /// log, when it failed or took longer.
    bool playToEnd(int ms) const
    {
        play();
        GstMessage *message = pop(ms, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
        if (!message) {
            qWarning("the pipeline did not end within %d ms", ms);
            return false;
        }
        const bool ended = GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS;
        if (!ended)
            qWarning() << errorOf(message).second;
        gst_message_unref(message);
        return ended;
    }

    /// The first error the pipeline posts within `ms`: its domain and text.
    std::optional<std::pair<GQuark, QString>> error(int ms) const
    {
        GstMessage *message = pop(ms, GST_MESSAGE_ERROR);
        if (!message)
            return std::nullopt;
        auto result = errorOf(message);
        gst_message_unref(message);
        return result;
    }

    /// The text of the first error the pipeline posts within `ms` when it is a resource error
    /// (what the sound elements post); otherwise a sentence saying what came instead.
    QString resourceError(int ms) const
    {
        const auto posted = error(ms);
        if (!posted)
            return QStringLiteral("no error");
        if (posted->first != GST_RESOURCE_ERROR)
            return QStringLiteral("not a resource error: ") + posted->second;
        return posted->second;
    }

private:
    /// The first message of those types on the pipeline's bus within `ms`, or none.
    GstMessage *pop(int ms, GstMessageType types) const
    {
        GstBus *bus = gst_element_get_bus(m_pipeline);
        GstMessage *message = gst_bus_timed_pop_filtered(bus, ms * GST_MSECOND, types);
        gst_object_unref(bus);
        return message;
    }

    /// An error message's domain and text.
    static std::pair<GQuark, QString> errorOf(GstMessage *message)
    {
        GError *error = nullptr;
        gst_message_parse_error(message, &error, nullptr);
        std::pair result{error->domain, QString::fromUtf8(error->message)};
        g_error_free(error);
        return result;
    }

    GstElement *m_pipeline = nullptr;
};

} // namespace ostrane::test
