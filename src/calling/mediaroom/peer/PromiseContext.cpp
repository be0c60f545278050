/*
 * The callback's context lives exactly as long as its promise: the destroy callback drops the
 * element's reference and deletes the context, whether or not an answer came.
 */
#include "calling/mediaroom/peer/PromiseContext.h"

#include <utility>

namespace ostrane {

GstPromise *PromiseContext::promise(GstElement *webrtc, QPointer<WebRtcPeer> peer, std::shared_ptr<LocalMids> mids,
                                    GstPromiseChangeFunc func)
{
    auto *context = new PromiseContext{GST_ELEMENT(gst_object_ref(webrtc)), std::move(peer), std::move(mids)};
    return gst_promise_new_with_change_func(func, context, [](gpointer data) {
        auto *c = static_cast<PromiseContext *>(data);
        gst_object_unref(c->webrtc);
        delete c;
    });
}

const GstStructure *PromiseContext::repliedStructure(GstPromise *promise)
{
    // An interrupted or expired promise gives null. A reply belongs to the promise, so it must not
    // be freed or outlive it.
    if (gst_promise_wait(promise) != GST_PROMISE_RESULT_REPLIED)
        return nullptr;
    return gst_promise_get_reply(promise);
}

} // namespace ostrane
