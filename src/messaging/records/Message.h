#pragma once

#include "messaging/records/ThreadSummary.h"

namespace ostrane {

/// One attachment of a text; "media/" + id fetches its bytes.
struct MessageMedia {
    QString id;
    std::optional<QString> content_type;
    std::optional<qint64> size_bytes;
    std::optional<QString> filename;
    /// "stored", "pending" or "failed".
    QString state;
    bool operator==(const MessageMedia &) const = default;
};
OSTRANE_JSON_RECORD(MessageMedia, id, content_type, size_bytes, filename, state)

/// One text of a thread; identified by `id`.
struct Message {
    QString id;
    QString conversation_id;
    /// "inbound" (from the customer) or "outbound".
    QString direction;
    bool automatic = false;
    QString did_id;
    QString from_number;
    QList<QString> to_numbers;
    QString body;
    /// "queued", "sending", "sent", "delivered", "failed" or "unconfirmed".
    QString status;
    std::optional<QString> failure_code;
    std::optional<MessagingPerson> sent_by;
    QString created_at;
    QList<MessageMedia> media;

    bool isInbound() const { return direction == u"inbound"; }
    bool operator==(const Message &) const = default;
};
OSTRANE_JSON_RECORD(Message, id, conversation_id, direction, automatic, did_id, from_number, to_numbers, body, status,
                    failure_code, sent_by, created_at, media)

} // namespace ostrane
