#pragma once

#include <QMutex>
#include <QString>
#include <QStringList>

namespace ostrane {

/// The media ids of the local description, by media-section index (a candidate carries its
/// own), and the track id of the sent stream. Written on webrtcbin's threads and the main
/// thread, under its lock.
struct LocalMids {
    QMutex lock;
    QStringList mids;
    QString sendTrack;
};

} // namespace ostrane
