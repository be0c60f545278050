#pragma once

#include "calling/endpoint/MobileCallStatus.h"
#include "foundation/json/JsonCodec.h"
#include "foundation/json/UuidCodec.h"

#include <QString>
#include <QUuid>

#include <optional>

namespace ostrane {

/// One call of this computer's calling endpoint as the server sees it: offered to it, placed from
/// it, or changed by one of its requests. Dates are kept as the server's texts. `token` is the
/// media room's join secret: it is never logged.
struct MobileCall {
    QUuid id;
    /// "inbound" for a call offered to this computer.
    QString direction;
    MobileCallStatus status = MobileCallStatus::preparing;
    QString line_id;
    QString from_number;
    std::optional<QString> from_label;
    QString to_number;
    QString created_at;
    std::optional<QString> answered_at;
    std::optional<QString> ended_at;
    std::optional<QString> ended_reason;
    QString expires_at;
    /// This endpoint has taken the call (answered it here, or placed it from here).
    bool accepted_here = false;
    std::optional<bool> declined_here;
    std::optional<bool> claimed_elsewhere;
    std::optional<QString> livekit_url;
    std::optional<QString> token;
    std::optional<QString> room_name;
    std::optional<QString> participant_identity;
    std::optional<bool> held;
    std::optional<QString> held_at;
    std::optional<QString> consult_for_id;
    std::optional<QString> transfer_started_at;
    std::optional<QString> caller_hears;
    std::optional<QString> conference_id;

    bool isInbound() const { return direction == u"inbound"; }
    /// The id as the coordinator keys calls and writes them into paths: upper-case UUID text.
    QString callId() const { return json::uuidText(id); }

    bool operator==(const MobileCall &) const = default;
};
OSTRANE_JSON_RECORD(MobileCall, id, direction, status, line_id, from_number, from_label, to_number, created_at,
                    answered_at, ended_at, ended_reason, expires_at, accepted_here, declined_here, claimed_elsewhere,
                    livekit_url, token, room_name, participant_identity, held, held_at, consult_for_id,
                    transfer_started_at, caller_hears, conference_id)

} // namespace ostrane
