#pragma once

#include <QList>
#include <QMap>
#include <QString>

namespace ostrane {

/// A remote participant of a media room as the server last described it.
struct RoomParticipant {
    enum class Kind { standard, ingress, egress, sip, agent, other };

    QString sid;
    QString identity;
    Kind kind = Kind::standard;
    QMap<QString, QString> attributes;
    QStringList audioTracks; // sids of its audio publications, in the server's order
    quint32 version = 0;

    bool operator==(const RoomParticipant &) const = default;
};

} // namespace ostrane
