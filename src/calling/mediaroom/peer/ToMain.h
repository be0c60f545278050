#pragma once

#include <QCoreApplication>
#include <QPointer>

#include <utility>

namespace ostrane {

class WebRtcPeer;

/// Runs f on the main thread with the peer, unless the peer is gone by then.
template<typename F>
void toMain(const QPointer<WebRtcPeer> &peer, F f)
{
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [peer, f = std::move(f)]() mutable {
            if (peer)
                f(peer.data());
        },
        Qt::QueuedConnection);
}

} // namespace ostrane
