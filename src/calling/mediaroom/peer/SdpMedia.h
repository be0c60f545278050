#pragma once

#include <QHash>
#include <QList>
#include <QSet>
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
    /// An offer whose named data sections webrtcbin refuses when it answers: their format is one
    /// it does not know, and they leave the bundle group.
    static QString withDataDeclined(const QString &offer, const QSet<QString> &mids);
    /// An answer in which each named section is refused: the offer's m= line (here: kind, proto
    /// and formats by mid) with port 0, the transport lines of the answer's first other section
    /// and its mid, nothing else.
    static QString withSectionsRefused(const QString &answer, const QHash<QString, QString> &offeredLineOfMid);
    /// The m= line of each named section of a description, by mid.
    static QHash<QString, QString> mediaLines(const QString &sdp, const QSet<QString> &mids);
    bool hasOpus() const;
};

} // namespace ostrane
