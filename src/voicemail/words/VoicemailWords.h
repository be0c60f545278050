#pragma once

#include "foundation/records/Voicemail.h"

#include <QDateTime>
#include <QString>
#include <QStringView>
#include <QTimeZone>

#include <optional>

/// The wording of voicemail messages, shared by the store and the Voicemail screen. Pure.
namespace ostrane::VoicemailWords {

/// The status a message gets when it is marked heard, and the one of a message nobody heard.
inline constexpr QStringView heardStatus = u"saved";
inline constexpr QStringView newStatus = u"new";

/// Only "new" is unheard; any other status (also an older server's "heard") counts as heard.
bool isNew(const Voicemail &message);
/// The caller's name tidied in capitalisation, else the number in display form, else
/// "Unknown caller". A name of blanks only counts as none.
QString callerText(const Voicemail &message);
/// The trimmed summary, else the trimmed transcript; none when both are empty.
std::optional<QString> previewText(const Voicemail &message);
/// The heading of the message's day in `zone`: "Today", "Yesterday", the weekday and date, or
/// "Earlier" for a time that cannot be read.
QString dayTitle(const QString &createdAt, const QTimeZone &zone, const QDateTime &now);

/// "Voicemail from Ann Lee deleted."
QString deleted(const Voicemail &message);
/// "Couldn’t mark the message as heard. <reason>"
QString markFailed(bool heard, const QString &reason);
/// "Couldn’t delete the message. <reason>"
QString deleteFailed(const QString &reason);

} // namespace ostrane::VoicemailWords
