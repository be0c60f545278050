#include "calling/mediaroom/peer/ReceiveShortcut.h"

#include <atomic>
#include <cstring>

namespace ostrane::gst {

namespace {

GstDebugCategory *shortcutDebug()
{
    static GstDebugCategory *const category = [] {
        GstDebugCategory *made = nullptr;
        GST_DEBUG_CATEGORY_INIT(made, "ostranereceiveshortcut", 0,
                                "Received packets taken past webrtcbin's receive queue");
        return made;
    }();
    return category;
}

/// The queue's "leaky" while the receive bin holds the transport back (downstream: old packets
/// leave first); 0 while it passes.
constexpr int leakyWhileHeld = 2;

struct Shortcut {
    GstPad *decoding = nullptr; // the DTLS/SRTP decoder's input, the queue's peer
    std::atomic<bool> passing{false};
    std::atomic<bool> primed{false}; // a packet went through the queue since it last started passing

    ~Shortcut() { gst_object_unref(decoding); }
};

const char *const shortcutKey = "ostrane-receive-shortcut";

bool madeBy(GstElement *element, const char *factoryName)
{
    const GstElementFactory *factory = gst_element_get_factory(element);
    return factory && std::strcmp(GST_OBJECT_NAME(factory), factoryName) == 0;
}

/// The queue of the receive bin, with a reference, or null.
GstElement *queueOf(GstElement *receiveBin)
{
    GstElement *found = nullptr;
    GstIterator *children = gst_bin_iterate_elements(GST_BIN(receiveBin));
    GValue item = G_VALUE_INIT;
    while (!found && gst_iterator_next(children, &item) == GST_ITERATOR_OK) {
        auto *element = GST_ELEMENT(g_value_get_object(&item));
        if (madeBy(element, "queue"))
            found = GST_ELEMENT(gst_object_ref(element));
        g_value_reset(&item);
    }
    g_value_unset(&item);
    gst_iterator_free(children);
    return found;
}

/// The queue's peer when it is the DTLS/SRTP decoder's input, with a reference, or null.
GstPad *decodingAfter(GstElement *queue)
{
    GstPad *output = gst_element_get_static_pad(queue, "src");
    GstPad *peer = output ? gst_pad_get_peer(output) : nullptr;
    if (output)
        gst_object_unref(output);
    if (!peer)
        return nullptr;
    GstElement *decoder = gst_pad_get_parent_element(peer);
    const bool isDecoder = decoder && madeBy(decoder, "dtlssrtpdec");
    if (decoder)
        gst_object_unref(decoder);
    if (isDecoder)
        return peer;
    gst_object_unref(peer);
    return nullptr;
}

void onLeakyChanged(GObject *queue, GParamSpec *, gpointer data)
{
    auto *shortcut = static_cast<Shortcut *>(data);
    int leaky = leakyWhileHeld;
    g_object_get(queue, "leaky", &leaky, nullptr);
    shortcut->primed = false;
    shortcut->passing = leaky == 0;
    GST_CAT_DEBUG_OBJECT(shortcutDebug(), queue, "the transport %s", leaky == 0 ? "passes" : "is held back");
}

GstPadProbeReturn onQueued(GstPad *, GstPadProbeInfo *info, gpointer data)
{
    auto *shortcut = static_cast<Shortcut *>(data);
    if (!shortcut->passing || !shortcut->primed)
        return GST_PAD_PROBE_OK;
    GstFlowReturn flow = GST_FLOW_OK;
    if (GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_BUFFER_LIST)
        flow = gst_pad_chain_list(shortcut->decoding, GST_PAD_PROBE_INFO_BUFFER_LIST(info));
    else
        flow = gst_pad_chain(shortcut->decoding, GST_PAD_PROBE_INFO_BUFFER(info));
    GST_PAD_PROBE_INFO_DATA(info) = nullptr;
    // As the queue would: a stopping decoder stops the source; anything else the decoder says
    // of a packet is about that packet alone.
    GST_PAD_PROBE_INFO_FLOW_RETURN(info) = flow == GST_FLOW_FLUSHING ? flow : GST_FLOW_OK;
    return GST_PAD_PROBE_HANDLED;
}

GstPadProbeReturn onDequeued(GstPad *, GstPadProbeInfo *, gpointer data)
{
    auto *shortcut = static_cast<Shortcut *>(data);
    if (shortcut->passing)
        shortcut->primed = true;
    return GST_PAD_PROBE_OK;
}

} // namespace

void shortenReceivePath(GstElement *receiveBin)
{
    GstElement *queue = queueOf(receiveBin);
    if (!queue)
        return;
    GstPad *decoding = decodingAfter(queue);
    if (!decoding || g_object_get_data(G_OBJECT(queue), shortcutKey)) {
        if (decoding)
            gst_object_unref(decoding);
        gst_object_unref(queue);
        return;
    }
    auto *shortcut = new Shortcut;
    shortcut->decoding = decoding;
    // The shortcut lives as long as the queue, whose pads' probes and signal use it.
    g_object_set_data_full(G_OBJECT(queue), shortcutKey, shortcut,
                           [](gpointer data) { delete static_cast<Shortcut *>(data); });
    g_signal_connect(queue, "notify::leaky", G_CALLBACK(onLeakyChanged), shortcut);
    onLeakyChanged(G_OBJECT(queue), nullptr, shortcut);
    GstPad *input = gst_element_get_static_pad(queue, "sink");
    gst_pad_add_probe(input, GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST), onQueued,
                      shortcut, nullptr);
    gst_object_unref(input);
    GstPad *output = gst_element_get_static_pad(queue, "src");
    gst_pad_add_probe(output, GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST), onDequeued,
                      shortcut, nullptr);
    gst_object_unref(output);
    gst_object_unref(queue);
}

} // namespace ostrane::gst
