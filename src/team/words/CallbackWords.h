#pragma once

#include "team/records/CallbackRequests.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace ostrane {

/// The words with which a callback request is shown. Pure.
namespace CallbackWords {

/// "No caller ID" when withheld, the name, the formatted number, else "Unknown caller".
QString callerLabel(const CallbackRequestRecord &request);
/// "Waiting", "Offered to H", "Calling · H" …
QString stateLabel(const CallbackRequestRecord &request);
/// The time from `since` to `now`: "0:59", "1:00:00", "1 d 1:01:01"; empty when unreadable.
QString waitText(const QString &since, const QDateTime &now);
/// Why the request cannot be taken now; none when it can.
std::optional<QString> takeBlockReason(const CallbackRequestRecord &request, bool live);

} // namespace CallbackWords

} // namespace ostrane
