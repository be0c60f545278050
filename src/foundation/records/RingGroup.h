#pragma once

#include "foundation/json/JsonCodec.h"
#include "foundation/records/Target.h"

#include <QList>
#include <QString>

#include <optional>

namespace ostrane {

/// One member destination of a ring group; identified by `id`.
struct RingMember {
    QString id;
    Target target;
    /// Whoever picks up must press 1 to accept the call.
    bool confirm = false;
    /// The member starts ringing after this many rings of the group.
    qint64 start_after_rings = 0;
    qint64 ring_count = 0;
    /// Added here and not yet known to the server: written without `id`. Never on the wire;
    /// false when decoded.
    bool isNew = false;
    bool operator==(const RingMember &) const = default;
};
OSTRANE_JSON_RECORD(RingMember, id, target, confirm, start_after_rings, ring_count)

/// What happens to a call nobody answers.
struct RouteAction {
    /// As the server names it; "hangup" ends the call.
    QString action;
    /// Where the call goes, for actions that route it.
    std::optional<Target> target;
    /// A recording played before the action.
    std::optional<QString> announcement_audio_file_id;
    bool operator==(const RouteAction &) const = default;
};
OSTRANE_JSON_RECORD(RouteAction, action, target, announcement_audio_file_id)

namespace json {

/// A new member is written without `id`, so the server gives it one.
template<>
struct Codec<RingMember> : RecordCodec<RingMember> {
    static QJsonValue encode(const RingMember &member);
};

/// `target` is always written, as null when there is none.
template<>
struct Codec<RouteAction> : RecordCodec<RouteAction> {
    static QJsonValue encode(const RouteAction &action);
};

} // namespace json

/// A number of the account that rings its members in turn (`ring-groups`); identified by `id`.
/// Decoded only, not compared.
struct RingGroup {
    QString id;
    QString name;
    std::optional<QString> number;
    QString strategy;
    QList<RingMember> destinations;
    /// Members already on a call are not rung.
    bool skip_busy_members = false;
    /// A member's own forwarding is followed when the group rings that member.
    bool ring_member_forwarding = false;
    bool always_record = false;
    /// A group made here, not decoded, hangs up when nobody answers.
    RouteAction on_no_answer{QStringLiteral("hangup")};
    /// A recording played to the caller first.
    std::optional<QString> greeting_audio_file_id;
    /// What the caller hears while the members ring.
    QString ringback;
    std::optional<QString> ringback_track_id;
    std::optional<QString> ringtone;
    /// Put before the caller's name on the members' phones.
    std::optional<QString> caller_id_name_prefix;
};
OSTRANE_JSON_RECORD(RingGroup, id, name, number, strategy, destinations, skip_busy_members, ring_member_forwarding,
                    always_record, on_no_answer, greeting_audio_file_id, ringback, ringback_track_id, ringtone,
                    caller_id_name_prefix)

} // namespace ostrane
