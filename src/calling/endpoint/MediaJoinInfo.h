#pragma once

#include "calling/endpoint/MobileCall.h"

#include <QString>

namespace ostrane {

/// What joining a call's media room needs: the room server's address, unchanged, and this
/// endpoint's join token (a secret: never logged).
struct MediaJoinInfo {
    QString url;
    QString token;

    bool operator==(const MediaJoinInfo &) const = default;
};

/// The join data of a call this computer has taken whose media room the server authorized: a wss
/// address with a host and no user or password, and a token, room name and identity. Throws
/// ValidationError "The server did not authorize an audio connection for this call." otherwise.
MediaJoinInfo mediaJoinInfo(const MobileCall &call);

} // namespace ostrane
