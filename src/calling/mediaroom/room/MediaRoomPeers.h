#pragma once

#include "calling/mediaroom/peer/WebRtcPeer.h"
#include "calling/mediaroom/room/MediaRoom.h"

#include <QList>
#include <QPair>
#include <QString>

#include <memory>

namespace ostrane {

/// The room's two peer connections, the publisher's (ours to offer) and the subscriber's (the
/// server's to offer), with what waits for each.
struct MediaRoom::Peers {
    std::unique_ptr<WebRtcPeer> publisher;
    std::unique_ptr<WebRtcPeer> subscriber;
    bool publisherRemoteSet = false;
    bool subscriberRemoteSet = false;
    QList<QPair<int, QString>> publisherPending;
    QList<QPair<int, QString>> subscriberPending;
    quint32 offerId = 0;
    bool publisherOffering = false; // our offer waits for the server's answer
    bool channelsMade = false; // our data channels, made at the first keypad packet
    QString echoProbe; // the subscriber's echo probe, for the microphone's echo canceller
};

} // namespace ostrane
