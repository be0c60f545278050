#pragma once

#include "foundation/json/FieldHash.h"
#include "foundation/json/JsonCodec.h"

#include <QString>

#include <optional>

namespace ostrane {

/// A voicemail box the user may read, as the inbox list returns it; identified by `id`.
struct VoicemailInbox {
    QString id;
    std::optional<QString> number;
    QString name;
    bool shared = false;
    /// The user's own box.
    bool is_personal = false;
    qint64 new_count = 0;
    qint64 saved_count = 0;

    /// Number and name joined with " · ", leaving out a part that is absent or empty.
    QString label() const;

    bool operator==(const VoicemailInbox &) const = default;
};
OSTRANE_JSON_RECORD(VoicemailInbox, id, number, name, shared, is_personal, new_count, saved_count)

inline size_t qHash(const VoicemailInbox &inbox, size_t seed = 0)
{
    return json::hashFields(inbox, seed);
}

} // namespace ostrane
