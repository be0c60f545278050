#pragma once

#include "foundation/json/JsonCodec.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace ostrane {

/// A voicemail box and its settings (`me/voicemail-box`); identified by `id`. Decoded only,
/// not compared: changes go to the server as objects of the changed keys.
struct Mailbox {
    QString id;
    std::optional<QString> number;
    QString name;
    bool notify_by_email = false;
    /// The e-mail carries the recording.
    bool attach_recording = false;
    QList<QString> emails;
    /// Messages get a transcript and a one-line summary.
    bool transcribe = false;
    /// Managed by an administrator; its greeting, PIN and e-mail settings apply to everyone.
    bool shared = false;
    bool delete_after_notify = false;
    std::optional<QString> owner_extension_id;
    std::optional<QString> fs_state;
    std::optional<bool> has_pin;
    /// The PIN is still the starting one, which the owner should replace.
    std::optional<bool> is_default_pin;
    std::optional<qint64> new_count;
    std::optional<qint64> saved_count;
};
OSTRANE_JSON_RECORD(Mailbox, id, number, name, notify_by_email, attach_recording, emails, transcribe, shared,
                    delete_after_notify, owner_extension_id, fs_state, has_pin, is_default_pin, new_count, saved_count)

/// Splits typed e-mail addresses at every comma (and only there), trims blanks and line breaks
/// from each piece and drops the empty ones; order and duplicates stay.
QStringList parseEmailList(const QString &text);

} // namespace ostrane
