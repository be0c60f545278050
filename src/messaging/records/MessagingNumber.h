#pragma once

#include "foundation/json/JsonCodec.h"

#include <QList>
#include <QString>

#include <optional>

namespace ostrane {

/// One company number that can text; identified by `id` (texts name it as `did_id`).
struct MessagingNumber {
    QString id;
    QString number;
    std::optional<QString> friendly_name;
    /// "two_way" is the mode in which the number can send.
    QString mode;
    bool texting = false;
    qint64 unread = 0;

    /// Texting is on and the number can send.
    bool canSend() const { return texting && mode == u"two_way"; }
    /// The friendly name trimmed of spaces and tabs when not empty, else the formatted number.
    QString label() const;
    bool operator==(const MessagingNumber &) const = default;
};
OSTRANE_JSON_RECORD(MessagingNumber, id, number, friendly_name, mode, texting, unread)

/// The reply of `numbers`, a whole body: the numbers and the company's unread total.
struct MessagingNumbers {
    QList<MessagingNumber> data;
    qint64 unread = 0;
    bool operator==(const MessagingNumbers &) const = default;
};
OSTRANE_JSON_RECORD(MessagingNumbers, data, unread)

} // namespace ostrane
