#pragma once

#include "foundation/json/BytesCodec.h"
#include "foundation/json/JsonCodec.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace ostrane {

/// An image of a kept reply, as the file of kept replies holds it.
struct KeptReplyImage {
    QString name;
    QString mime_type;
    QByteArray data;
    bool operator==(const KeptReplyImage &) const = default;
};
OSTRANE_JSON_RECORD(KeptReplyImage, name, mime_type, data)

/// A reply that was not sent when the app quit, as the file of kept replies holds it: whose it
/// is (the user of one account), its thread, what it sends and the idempotency key of its last
/// attempt, if any.
struct KeptReply {
    QString user_id;
    QString tenant_id;
    QString thread_id;
    QString text;
    QList<KeptReplyImage> images;
    std::optional<QString> key;
    bool operator==(const KeptReply &) const = default;
};
OSTRANE_JSON_RECORD(KeptReply, user_id, tenant_id, thread_id, text, images, key)

} // namespace ostrane
