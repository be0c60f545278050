#pragma once

#include <gst/gst.h>

#include <QPointer>

#include <memory>

namespace ostrane {

class WebRtcPeer;
struct LocalMids;

/// What a promise callback needs: the element, held by a reference of its own, and the peer.
/// webrtcbin's task holds the promise while it runs, so the caller lets its own reference go
/// right after the call: a promise that webrtcbin drops unanswered when it stops then frees
/// this context and its reference to the element.
struct PromiseContext {
    GstElement *webrtc;
    QPointer<WebRtcPeer> peer;
    std::shared_ptr<LocalMids> mids;
    static GstPromise *promise(GstElement *webrtc, QPointer<WebRtcPeer> peer, std::shared_ptr<LocalMids> mids,
                               GstPromiseChangeFunc func);
    /// The reply of an answered promise; none when it was not answered.
    static const GstStructure *repliedStructure(GstPromise *promise);
};

} // namespace ostrane
