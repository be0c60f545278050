#pragma once

#include "calling/media/MediaRoomError.h"

namespace ostrane::room {

/// The ways a media room ends without the server's word: left, its connection lost, its audio
/// failed.
inline MediaRoomError ended()
{
    return MediaRoomError(MediaRoomError::Kind::invalidState, u"The media room was left."_qs);
}

inline MediaRoomError connectionLost()
{
    return MediaRoomError(MediaRoomError::Kind::network, u"The connection to the media room was lost."_qs);
}

inline MediaRoomError audioFailed()
{
    return MediaRoomError(MediaRoomError::Kind::mediaFailure, u"The call's audio failed."_qs);
}

} // namespace ostrane::room
