/*
 * Turns a flat list of voicemails into titled day groups of ready-to-show rows. group() walks the
 * messages once in the order given and passes each to row(), which gets the number from
 * callableNumber() and looks names up in the Context. The functions keep no state, so the same
 * messages and Context give the same grouping. The groups come out right only if messages of one
 * day stand next to each other in the input.
 */
#include "mailbox/list/VoicemailDays.h"

#include "calling/words/CallBarWords.h"
#include "contacts/device/PhoneNumberKey.h"
#include "contacts/records/ContactLookup.h"
#include "foundation/core/JoinedLine.h"
#include "foundation/phone/PhoneNumbers.h"
#include "history/days/ServerTimeText.h"
#include "voicemail/words/VoicemailWords.h"

namespace ostrane::VoicemailDays {

std::optional<QString> callableNumber(const Voicemail &message)
{
    if (!message.caller_id_number)
        return std::nullopt;
    // normalizedPhoneNumber reports an unusable number by throwing; the exception ends here, so
    // callers only test for an empty optional.
    try {
        return normalizedPhoneNumber(*message.caller_id_number);
    } catch (...) {
        return std::nullopt; // an extension or short code: nothing to call back
    }
}

VoicemailRow row(const Voicemail &message, const Context &context)
{
    VoicemailRow row{.id = message.id,
                     .boxId = message.voicemail_box_id,
                     .callerIdName = message.caller_id_name.value_or(QString()),
                     .isNew = VoicemailWords::isNew(message),
                     .timeText = formatServerTime(message.created_at, context.zone),
                     .preview = VoicemailWords::previewText(message).value_or(QString())};
    // Set after the initializer because it reuses the finished row.timeText.
    row.detailLine = JoinedLine::join({row.timeText, CallBarWords::elapsed(double(message.duration_seconds))});
    if (context.place)
        row.place = context.place(message).value_or(QString());
    const std::optional<QString> number = callableNumber(message);
    row.number = number.value_or(QString());
    std::optional<QString> deviceName;
    // Both lookups need a normalized number. Without one, savedContactId stays empty and
    // callerName falls back to the message's caller text.
    if (number) {
        if (const std::optional<QString> key = phoneNumberKey(*number))
            if (const auto found = context.deviceNames.constFind(*key); found != context.deviceNames.cend())
                deviceName = *found;
        if (context.contacts)
            if (const std::optional<Contact> saved = contactForNumber(*context.contacts, *number))
                row.savedContactId = saved->id;
    }
    row.callerName = deviceName.value_or(VoicemailWords::callerText(message));
    return row;
}

QList<VoicemailDay> group(const QList<Voicemail> &messages, const Context &context)
{
    QList<VoicemailDay> days;
    QHash<QString, int> titlesSeen;
    for (const Voicemail &message : messages) {
        const QString title = VoicemailWords::dayTitle(message.created_at, context.zone, context.now);
        // Compares titles, not ids, because the id of a repeated day carries a suffix.
        if (days.isEmpty() || days.constLast().title != title) {
            // A new title closes the group before it. rows.last() is valid there because each
            // group gets a row right after it is appended.
            if (!days.isEmpty())
                days.last().rows.last().last = true;
            // Keeps ids unique when a title returns: titles A, B, A give the ids "A", "B" and "A
            // #2".
            const int seen = ++titlesSeen[title];
            days.append(VoicemailDay{seen == 1 ? title : title + u" #"_qs + QString::number(seen), title, {}});
        }
        days.last().rows.append(row(message, context));
    }
    // No later title closes the final group, so its last row is flagged here.
    if (!days.isEmpty())
        days.last().rows.last().last = true;
    return days;
}

} // namespace ostrane::VoicemailDays
