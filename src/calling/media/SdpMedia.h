#pragma once

#include <QList>
#include <QString>

namespace ostrane {

/// What the room client reads of one m= section of a session description.
struct SdpMedia {
    QString kind; // "audio", "application" …
    QString mid;
    QString direction; // "sendrecv", "sendonly", "recvonly" or "inactive"
    QString trackId; // from a=msid, else from a=ssrc … msid:
    bool operator==(const SdpMedia &) const = default;

    static QList<SdpMedia> parse(const QString &sdp);
};

} // namespace ostrane
