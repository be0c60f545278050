/*
 * Puts one SpeechGain around an element with two buffer probes: the sink pad's measures each
 * incoming block, and the source pad's rewrites the outgoing samples in place. The two share it
 * without a lock, so both pads must run on one thread.
 */
#include "calling/mediaroom/peer/SpeechGainProbes.h"

#include "calling/mediaroom/peer/SpeechGain.h"
#include "calling/mediaroom/peer/VoiceRate.h"

#include <gst/gst.h>

#include <QByteArrayView>

#include <cstdint>
#include <memory>

namespace ostrane::gst {

void addSpeechGain(GstElement *processing)
{
    using Shared = std::shared_ptr<SpeechGain>;
    // The voice has one channel, so the rate is also the samples per second: 160 samples count as
    // 10 ms.
    const auto gain = std::make_shared<SpeechGain>(QByteArrayView(voiceRate).toInt());
    const auto release = [](gpointer data) { delete static_cast<Shared *>(data); };
    const auto onCaptured = [](GstPad *, GstPadProbeInfo *info, gpointer data) {
        GstMapInfo map;
        if (gst_buffer_map(gst_pad_probe_info_get_buffer(info), &map, GST_MAP_READ)) {
            (*static_cast<Shared *>(data))
                ->captured({reinterpret_cast<const std::int16_t *>(map.data), map.size / sizeof(std::int16_t)});
            gst_buffer_unmap(gst_pad_probe_info_get_buffer(info), &map);
        }
        return GST_PAD_PROBE_OK;
    };
    const auto onProcessed = [](GstPad *, GstPadProbeInfo *info, gpointer data) {
        // This may give up the old buffer for a copy, so the info must point to the result before
        // the pad pushes it on.
        GstBuffer *buffer = gst_buffer_make_writable(gst_pad_probe_info_get_buffer(info));
        GST_PAD_PROBE_INFO_DATA(info) = buffer;
        GstMapInfo map;
        if (gst_buffer_map(buffer, &map, GST_MAP_READWRITE)) {
            (*static_cast<Shared *>(data))
                ->process({reinterpret_cast<std::int16_t *>(map.data), map.size / sizeof(std::int16_t)});
            gst_buffer_unmap(buffer, &map);
        }
        return GST_PAD_PROBE_OK;
    };
    GstPad *sink = gst_element_get_static_pad(processing, "sink");
    // Each probe owns a shared pointer of its own, deleted with the probe; the gain goes with the
    // last.
    gst_pad_add_probe(sink, GST_PAD_PROBE_TYPE_BUFFER, onCaptured, new Shared(gain), release);
    gst_object_unref(sink);
    GstPad *source = gst_element_get_static_pad(processing, "src");
    gst_pad_add_probe(source, GST_PAD_PROBE_TYPE_BUFFER, onProcessed, new Shared(gain), release);
    gst_object_unref(source);
}

} // namespace ostrane::gst
