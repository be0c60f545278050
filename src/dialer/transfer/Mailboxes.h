#pragma once

#include "foundation/json/JsonCodec.h"

#include <QString>

#include <optional>

namespace ostrane::Dialer {

/// An extension of the account with its voicemail settings, as the tenant resource
/// "extensions" lists it.
struct MailboxLine {
    std::optional<QString> number;
    bool voicemail_enabled = false;
    /// The id of the extension's voicemail box.
    std::optional<QString> voicemail_id;
    bool operator==(const MailboxLine &) const = default;
};
OSTRANE_JSON_RECORD(MailboxLine, number, voicemail_enabled, voicemail_id)

/// A voicemail box as the tenant resource "voicemail-boxes" lists it.
struct MailboxNumber {
    QString id;
    /// Dialled after *99 to leave a caller in this box.
    std::optional<QString> number;
    bool operator==(const MailboxNumber &) const = default;
};
OSTRANE_JSON_RECORD(MailboxNumber, id, number)

} // namespace ostrane::Dialer
