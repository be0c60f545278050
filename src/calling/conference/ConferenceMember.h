#pragma once

#include "foundation/json/JsonCodec.h"

#include <QString>

#include <optional>

namespace ostrane {

/// One member of a running conference.
struct ConferenceMember {
    /// The member's number within the room; the member part of member paths.
    qint64 id = 0;
    std::optional<QString> name;
    std::optional<QString> number;
    bool talking = false;
    bool muted = false;
    bool on_hold = false;
    bool away = false;
    bool host = false;
    /// The conference ends when this member leaves.
    bool ends_conference = false;
    /// The member is the signed-in user's own call.
    bool you = false;

    /// "You", the name, the number in display form, or "Unknown".
    QString displayName() const;

    bool operator==(const ConferenceMember &) const = default;
};
OSTRANE_JSON_RECORD(ConferenceMember, id, name, number, talking, muted, on_hold, away, host, ends_conference, you)

} // namespace ostrane
