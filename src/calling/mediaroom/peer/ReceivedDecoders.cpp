/*
 * Files one counter per received stream under its SSRC, and later merges its figures into the
 * matching inbound-rtp entries of a statistics map. One mutex guards the table that both sides
 * share.
 */
#include "calling/mediaroom/peer/ReceivedDecoders.h"

#include "calling/mediaroom/peer/DecodeCounter.h"

#include <gst/gst.h>

namespace ostrane {

void ReceivedDecoders::count(GstElement *decodeBin, quint32 ssrc)
{
    GstElement *decoder = gst_bin_get_by_name(GST_BIN(decodeBin), "decoder");
    if (!decoder)
        return;
    auto counter = std::make_shared<DecodeCounter>();
    DecodeCounter::watch(decoder, counter);
    gst_object_unref(decoder);
    const QMutexLocker locker(&m_lock);
    // A second chain with the same SSRC replaces the earlier counter.
    m_counters.insert(ssrc, counter);
}

void ReceivedDecoders::addFigures(QVariantMap &entries)
{
    const QMutexLocker locker(&m_lock);
    for (QVariant &value : entries) {
        QVariantMap entry = value.toMap();
        if (entry.value(u"type"_qs).toString() != u"inbound-rtp"_qs)
            continue;
        const auto counter = m_counters.constFind(entry.value(u"ssrc"_qs).toUInt());
        if (counter == m_counters.cend())
            continue;
        entry.insert((*counter)->figures());
        // toMap() gave a copy, so the completed entry has to be written back.
        value = entry;
    }
}

} // namespace ostrane
