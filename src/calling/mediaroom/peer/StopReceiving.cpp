/*
 * Walks the pipeline and the bins nested in it for receive bins, and stops them only once the walk
 * is over.
 */
#include "calling/mediaroom/peer/StopReceiving.h"

#include <gst/gst.h>

#include <QList>

#include <utility>

namespace ostrane::gst {

void stopReceiving(GstElement *pipeline)
{
    QList<GstElement *> receivers;
    GstIterator *children = gst_bin_iterate_recurse(GST_BIN(pipeline));
    GValue item = G_VALUE_INIT;
    bool done = false;
    while (!done) {
        switch (gst_iterator_next(children, &item)) {
        case GST_ITERATOR_OK: {
            auto *element = GST_ELEMENT(g_value_get_object(&item));
            if (g_str_equal(G_OBJECT_TYPE_NAME(element), "TransportReceiveBin"))
                receivers.append(GST_ELEMENT(gst_object_ref(element)));
            // The reset drops the value's reference; the list keeps its own until the bin is
            // stopped.
            g_value_reset(&item);
            break;
        }
        case GST_ITERATOR_RESYNC:
            // The children changed, so the walk starts over; bins kept from before would be listed
            // twice.
            for (GstElement *element : std::exchange(receivers, {}))
                gst_object_unref(element);
            gst_iterator_resync(children);
            break;
        // The end and an error both finish the walk; bins found by then are still stopped.
        default:
            done = true;
            break;
        }
    }
    g_value_unset(&item);
    gst_iterator_free(children);
    for (GstElement *receiver : std::as_const(receivers)) {
        gst_element_set_state(receiver, GST_STATE_NULL);
        gst_object_unref(receiver);
    }
}

} // namespace ostrane::gst
