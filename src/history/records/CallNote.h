#pragma once

#include "foundation/json/JsonCodec.h"

#include <QString>
#include <QTimeZone>

#include <optional>

namespace ostrane {

/// A shared note on a call; identified by `id`.
struct CallNote {
    QString id;
    QString body;
    /// As shown; may be empty.
    QString author_name;
    std::optional<QString> author_user_id;
    /// Server timestamp.
    QString created_at;
    bool can_delete = false;

    bool operator==(const CallNote &) const = default;

    /// "Ann Lee · Mar 4, 10:05 AM" in `zone` ("Someone" for an empty name; the name alone when
    /// the time does not read).
    QString byline(const QTimeZone &zone) const;
};
OSTRANE_JSON_RECORD(CallNote, id, body, author_name, author_user_id, created_at, can_delete)

} // namespace ostrane
