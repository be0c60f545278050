#pragma once

#include "foundation/json/JsonCodec.h"

#include <QList>
#include <QString>

#include <optional>

namespace ostrane {

/// The account's call-screening settings (`call-screening`). The quoted values below are the
/// ones the client compares and writes; any other text is kept as sent.
struct Screening {
    /// The voicemail box the server lists for one of the account's numbers.
    struct NumberVoicemail {
        QString number;
        std::optional<QString> voicemail_box_name;
        bool operator==(const NumberVoicemail &) const = default;
    };

    /// While off, every call rings as usual and the other settings stay stored.
    bool enabled = false;
    /// "screen_all", "screen_spam" or "label_spam".
    QString handling;
    QString method;
    /// "standard" or "audio_file" (the recording named by `audio_file_id`).
    std::optional<QString> business_message;
    std::optional<QString> audio_file_id;
    std::optional<QString> audio_file_name;
    /// "every_time" or "until_passed".
    QString frequency;
    /// What happens to a caller who does not press 1: "voicemail", "hang_up" or "blocked_message".
    QString rejection;
    /// The box that takes rejected callers.
    std::optional<QString> voicemail_box_id;
    std::optional<QString> voicemail_box_name;
    bool applied_to_calls = false;
    std::optional<QList<NumberVoicemail>> voicemail_by_number;

    bool operator==(const Screening &) const = default;
};
OSTRANE_JSON_RECORD(Screening::NumberVoicemail, number, voicemail_box_name)
OSTRANE_JSON_RECORD(Screening, enabled, handling, method, business_message, audio_file_id, audio_file_name, frequency,
                    rejection, voicemail_box_id, voicemail_box_name, applied_to_calls, voicemail_by_number)

} // namespace ostrane
