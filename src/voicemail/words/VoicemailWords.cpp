/*
 * Composes the user-visible texts of a voicemail from its record, keeping no state between calls.
 * deleted() takes its name from callerText(), so the toast and the list name a caller alike, and
 * the failure texts end with the reason as given.
 */
#include "voicemail/words/VoicemailWords.h"

#include "foundation/dates/QuorvelDate.h"
#include "foundation/phone/PhoneNumbers.h"
#include "history/days/CallDays.h"
#include "history/words/CallWords.h"

namespace ostrane::VoicemailWords {

bool isNew(const Voicemail &message)
{
    return message.status == newStatus;
}

QString callerText(const Voicemail &message)
{
    // Trimmed before the capitalisation, so a name of blanks turns empty here and the number gets
    // its turn.
    QString name = CallWords::titleCase(message.caller_id_name.value_or(QString()).trimmed());
    if (!name.isEmpty())
        return name;
    QString number = formatPhoneNumber(message.caller_id_number);
    if (!number.isEmpty())
        return number;
    return QStringLiteral("Unknown caller");
}

std::optional<QString> previewText(const Voicemail &message)
{
    // The order of this list is the precedence: a summary of "  " with a transcript of " Call me "
    // gives "Call me".
    for (const std::optional<QString> &text : {message.summary, message.transcript}) {
        const QString trimmed = text.value_or(QString()).trimmed();
        if (!trimmed.isEmpty())
            return trimmed;
    }
    return std::nullopt;
}

QString dayTitle(const QString &createdAt, const QTimeZone &zone, const QDateTime &now)
{
    const std::optional<QDateTime> at = QuorvelDate::parse(createdAt);
    if (!at)
        return QStringLiteral("Earlier");
    // The zone decides the day: 02:00 UTC on the 2nd still belongs to the 1st seven hours behind.
    return CallDays::dayTitle(QuorvelDate::dayString(*at, QString::fromUtf8(zone.id())), zone, now);
}

QString deleted(const Voicemail &message)
{
    return u"Voicemail from "_qs + callerText(message) + u" deleted."_qs;
}

QString markFailed(bool heard, const QString &reason)
{
    return u"Couldn’t mark the message "_qs + (heard ? u"as heard"_qs : u"as new"_qs) + u". "_qs + reason;
}

QString deleteFailed(const QString &reason)
{
    return u"Couldn’t delete the message. "_qs + reason;
}

} // namespace ostrane::VoicemailWords
