/*
 * Two pad probes on a decoder feed one shared counter: its sink pad reports packets and gaps, its
 * src pad the output rate and the length of each buffer. Lengths are added up in nanoseconds and
 * turned into samples when the figures are read, so a rate that arrives late applies to the whole
 * count.
 */
#include "calling/mediaroom/peer/DecodeCounter.h"

#include <gst/gst.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace ostrane {

namespace {

// At 48000 Hz, 20 ms is 20000000 * 48000 / 1000000000 = 960 samples.
double samplesOf(quint64 nanoseconds, int rate)
{
    return std::round(double(nanoseconds) * double(rate) / double(GST_SECOND));
}

qint64 placeOf(GstClockTime time)
{
    return GST_CLOCK_TIME_IS_VALID(time) ? qint64(time) : -1;
}

GstPadProbeReturn onDecoderInput(GstPad *, GstPadProbeInfo *info, gpointer data)
{
    auto &counter = **static_cast<std::shared_ptr<DecodeCounter> *>(data);
    if (GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_BUFFER) {
        counter.countPacket();
    } else if (GstEvent *event = GST_PAD_PROBE_INFO_EVENT(info); event && GST_EVENT_TYPE(event) == GST_EVENT_GAP) {
        GstClockTime start = GST_CLOCK_TIME_NONE;
        GstClockTime duration = GST_CLOCK_TIME_NONE;
        gst_event_parse_gap(event, &start, &duration);
        // A gap of unknown length adds nothing and opens no concealment event.
        if (GST_CLOCK_TIME_IS_VALID(duration))
            counter.countGap(placeOf(start), duration);
    }
    return GST_PAD_PROBE_OK;
}

GstPadProbeReturn onDecoderOutput(GstPad *, GstPadProbeInfo *info, gpointer data)
{
    auto &counter = **static_cast<std::shared_ptr<DecodeCounter> *>(data);
    if (GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM) {
        GstEvent *event = GST_PAD_PROBE_INFO_EVENT(info);
        GstCaps *caps = nullptr;
        int rate = 0;
        if (event && GST_EVENT_TYPE(event) == GST_EVENT_CAPS) {
            gst_event_parse_caps(event, &caps);
            if (caps && gst_structure_get_int(gst_caps_get_structure(caps, 0), "rate", &rate) && rate > 0)
                counter.setRate(rate);
        }
        // The probe info holds an event here, so it must not go on to be read as a buffer.
        return GST_PAD_PROBE_OK;
    }
    if (GstBuffer *buffer = GST_PAD_PROBE_INFO_BUFFER(info); buffer && GST_BUFFER_DURATION_IS_VALID(buffer))
        counter.countOutput(placeOf(GST_BUFFER_PTS(buffer)), GST_BUFFER_DURATION(buffer));
    return GST_PAD_PROBE_OK;
}

void addProbe(GstElement *element, const char *padName, GstPadProbeType mask, GstPadProbeCallback callback,
              const std::shared_ptr<DecodeCounter> &counter)
{
    GstPad *pad = gst_element_get_static_pad(element, padName);
    if (!pad)
        return;
    // The probe gets a shared pointer of its own on the heap, which the destroy callback deletes
    // when the probe goes.
    gst_pad_add_probe(pad, mask, callback, new std::shared_ptr<DecodeCounter>(counter),
                      [](gpointer data) { delete static_cast<std::shared_ptr<DecodeCounter> *>(data); });
    gst_object_unref(pad);
}

} // namespace

void DecodeCounter::watch(GstElement *decoder, const std::shared_ptr<DecodeCounter> &counter)
{
    addProbe(decoder, "sink", GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM),
             onDecoderInput, counter);
    addProbe(decoder, "src", GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM),
             onDecoderOutput, counter);
}

quint64 DecodeCounter::newPart(qint64 start, quint64 length, qint64 &countedEnd)
{
    // Without a place there is no overlap to work out: the whole length counts and the end stays
    // where it was.
    if (start < 0)
        return length;
    const qint64 end = start + qint64(length);
    // With 60 ms counted, a stretch from 40 to 80 ms yields 20 ms and moves the end to 80; one
    // from 20 to 40 ms yields 0 and moves nothing.
    const qint64 from = std::max(start, countedEnd);
    countedEnd = std::max(end, countedEnd);
    return end > from ? quint64(end - from) : 0;
}

void DecodeCounter::countOutput(qint64 start, quint64 length)
{
    m_decodedNs += newPart(start, length, m_outputEnd);
}

void DecodeCounter::countGap(qint64 start, quint64 length)
{
    const quint64 lost = newPart(start, length, m_gapEnd);
    if (lost == 0)
        return;
    m_concealedNs += lost;
    // Gap, gap, packet, gap makes two events, as a packet ends the run.
    if (!std::exchange(m_inGap, true))
        ++m_events;
}

void DecodeCounter::countPacket()
{
    m_inGap = false;
}

void DecodeCounter::setRate(int rate)
{
    m_rate = rate;
}

QVariantMap DecodeCounter::figures() const
{
    // Read once, so that the samples and the duration describe the same amount while the streaming
    // thread goes on counting.
    const quint64 decoded = m_decodedNs;
    const int rate = m_rate;
    return {
        {u"decoded-samples"_qs, samplesOf(decoded, rate)},
        {u"concealed-samples"_qs, samplesOf(m_concealedNs, rate)},
        {u"concealment-events"_qs, double(m_events.load())},
        {u"decoded-duration"_qs, double(decoded) / double(GST_SECOND)},
    };
}

} // namespace ostrane
