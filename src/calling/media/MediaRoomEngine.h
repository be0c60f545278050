#pragma once

#include "calling/media/AudioRoute.h"
#include "calling/media/MediaEvents.h"
#include "calling/media/MediaSession.h"
#include "foundation/core/CancellationToken.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace ostrane {

/// One call's media room as the engine opens it, before it is connected.
class RoomSession : public MediaSession
{
public:
    /// Connects the room and publishes the microphone; on failure the session is closed and
    /// asked to disconnect, and the failure propagates.
    virtual QCoro::Task<> connectRoom(QString url, QString token, CancellationToken cancellation) = 0;
    /// What the streams of each rejoin open, asked before every attempt: the devices as chosen
    /// then, a chosen one that is missing passed to `missing`. None keeps the route the streams had.
    using RejoinRoute =
        std::function<std::optional<AudioRoute>(const std::function<void(AudioDeviceKind kind)> &missing)>;
    /// The session reports a missing device through its deviceMissing, until it is closed.
    virtual void setRejoinRoute(RejoinRoute route) = 0;
    /// The sound server's devices changed, or the server came or went: a room waiting for the
    /// server tries it again.
    virtual void soundDevicesChanged() = 0;
};

/// The media-room client behind LiveKitMedia: GStreamer's WebRTC stack with libnice and the
/// signalling wire. The app loads it from its module with the first call (MediaModule); tests
/// link it directly. Main thread.
class MediaRoomEngine
{
public:
    virtual ~MediaRoomEngine() = default;

    /// Whether the capture and playback elements of the route are installed.
    virtual bool canPlay(const AudioRoute &route) = 0;
    /// A new session of one call's room; onClose runs once when it closes.
    virtual std::shared_ptr<RoomSession> openSession(AudioRoute route, std::optional<QString> sipIdentity,
                                                     MediaEvents events, std::function<void()> onClose) = 0;
};

} // namespace ostrane
