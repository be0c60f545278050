#pragma once

#include "calling/audio/AudioDeviceKind.h"

#include <QString>

#include <functional>

namespace ostrane {

/// What a call's media session tells the coordinator; made by the coordinator for each call.
/// Every callback runs on the main thread; an empty one is skipped.
struct MediaEvents {
    /// The SIP side's "sip.callStatus" changed (never the same value twice in a row).
    std::function<void(const QString &status)> sipStatus;
    /// The SIP side left while the room was connected and no other SIP participant is there.
    std::function<void()> sipLeft;
    /// The room is rejoining, for at most `seconds` before it is given up.
    std::function<void(double seconds)> reconnecting;
    /// The room reconnected; true when the SIP side is in the room.
    std::function<void(bool sipPresent)> reconnected;
    /// The sound server cannot be reached: the call goes on without sound, and the room joins
    /// again once the server is back.
    std::function<void()> soundSystemLost;
    /// The room was lost after the session had joined; the reason in snake case.
    std::function<void(const QString &reason)> disconnected;
    std::function<void()> devicesChanged;
    /// A device the user chose was not there when the call joined.
    std::function<void(AudioDeviceKind kind)> deviceMissing;
    /// An audio track of the SIP side was subscribed.
    std::function<void()> remoteAudio;
};

} // namespace ostrane
