#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace ostrane {

/// What the room client reads of one m= section of a session description.
struct SdpMedia {
    QString kind; // "audio", "application" …
    int port = -1; // 0: the section is refused; -1: the m= line is malformed
    QString mid;
    QString direction; // "sendrecv", "sendonly", "recvonly" or "inactive"
    QString trackId; // from a=msid, else from a=ssrc … msid:
    QStringList codecs; // from a=rtpmap, in lower case: "opus/48000/2" …
    int audioLevelId = 0; // the id of the audio-level header extension (a=extmap); 0: not named
    bool operator==(const SdpMedia &) const = default;

    static QList<SdpMedia> parse(const QString &sdp);
    /// The description with the direction of each named media section (by mid) set as given.
    static QString withDirections(const QString &sdp, const QHash<QString, QString> &directionOfMid);
    bool hasOpus() const;
};

} // namespace ostrane
