#pragma once

#include "calling/media/MediaRoomEngine.h"

namespace ostrane {

/// The media-room engine on GStreamer: each session a LiveKitMediaSession. One per process.
class GstRoomEngine final : public MediaRoomEngine
{
public:
    static MediaRoomEngine &shared();

    bool canPlay(const AudioRoute &route) override;
    std::shared_ptr<RoomSession> openSession(AudioRoute route, std::optional<QString> sipIdentity, MediaEvents events,
                                             std::function<void()> onClose) override;
};

} // namespace ostrane
