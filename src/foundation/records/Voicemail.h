#pragma once

#include "foundation/json/JsonCodec.h"

#include <QString>

#include <optional>

namespace ostrane {

/// One voicemail message; identified by `id`. Not compared.
struct Voicemail {
    QString id;
    QString voicemail_box_id;
    std::optional<QString> caller_id_name;
    std::optional<QString> caller_id_number;
    /// Whole seconds.
    qint64 duration_seconds = 0;
    /// "new" until someone marks it heard, then "saved" (what marking heard writes). Only "new" is
    /// unheard: any other value, an older server's "heard" included, reads as heard.
    QString status;
    std::optional<QString> transcript;
    /// One-line summary.
    std::optional<QString> summary;
    QString created_at;
    std::optional<QString> heard_at;
    std::optional<QString> heard_by_name;
    std::optional<bool> heard_by_me;
    /// The call-history record of the call that left the message.
    std::optional<QString> call_id;
};
OSTRANE_JSON_RECORD(Voicemail, id, voicemail_box_id, caller_id_name, caller_id_number, duration_seconds, status,
                    transcript, summary, created_at, heard_at, heard_by_name, heard_by_me, call_id)

} // namespace ostrane
