#pragma once

#include "foundation/json/JsonCodec.h"

#include <QString>
#include <QUrl>

namespace ostrane {

/// The server's answer to a media-link request: where the audio can be read.
struct MediaLink {
    QString url;

    /// `url` as an address the player may open: https to any host, or, only with
    /// `allowLocalHTTP`, http to localhost, 127.0.0.1 or ::1; never with a user part or a
    /// fragment. Ports, paths and queries stay. Throws ValidationError otherwise.
    QUrl playableURL(bool allowLocalHTTP) const;
};
OSTRANE_JSON_RECORD(MediaLink, url)

} // namespace ostrane
