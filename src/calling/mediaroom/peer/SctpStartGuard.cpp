/*
 * Brackets each change of a watched SCTP port with two handlers that count the changes in
 * progress, while a probe on the decoder's sink makes packets wait as long as that count is above
 * zero. Handlers and probe hold a plain pointer to the guard, so it must outlive their calls.
 */
#include "calling/mediaroom/peer/SctpStartGuard.h"

#include <gst/gst.h>

#include <QThread>

namespace ostrane {

void SctpStartGuard::watchEncoder(GstElement *encoder)
{
    watchPort(encoder, "notify::remote-sctp-port");
}

void SctpStartGuard::watchDecoder(GstElement *decoder)
{
    watchPort(decoder, "notify::local-sctp-port");
    GstPad *sink = gst_element_get_static_pad(decoder, "sink");
    gst_pad_add_probe(
        sink, GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST),
        [](GstPad *, GstPadProbeInfo *, gpointer data) {
            static_cast<SctpStartGuard *>(data)->holdWhileStarting();
            return GST_PAD_PROBE_OK;
        },
        this, nullptr);
    gst_object_unref(sink);
}

void SctpStartGuard::watchPort(GstElement *element, const char *portChange)
{
    const auto setting = [](GObject *, GParamSpec *, gpointer data) {
        static_cast<SctpStartGuard *>(data)->portSetting();
    };
    const auto set = [](GObject *, GParamSpec *, gpointer data) { static_cast<SctpStartGuard *>(data)->portSet(); };
    g_signal_connect(element, portChange, G_CALLBACK(+setting), this);
    g_signal_connect_after(element, portChange, G_CALLBACK(+set), this);
}

void SctpStartGuard::portSetting()
{
    const QMutexLocker locker(&m_lock);
    ++m_portsSetting;
    m_starter = QThread::currentThreadId();
}

void SctpStartGuard::portSet()
{
    const QMutexLocker locker(&m_lock);
    // Changes can overlap: when the count falls from 2 to 1, packets are still held.
    if (--m_portsSetting == 0) {
        m_starter = nullptr;
        m_started.wakeAll();
    }
}

void SctpStartGuard::holdWhileStarting()
{
    QMutexLocker locker(&m_lock);
    // The thread that sets the port must pass, since it would otherwise wait for itself. The loop
    // tests again after each wake-up, as another change may have begun.
    while (m_portsSetting > 0 && m_starter != QThread::currentThreadId())
        m_started.wait(&m_lock);
}

} // namespace ostrane
