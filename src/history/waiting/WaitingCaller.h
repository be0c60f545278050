#pragma once

#include "history/handled/HandledTable.h"
#include "history/waiting/RecentCall.h"

#include <QList>
#include <QString>

namespace ostrane {

/// A caller still waiting for a call back: the number as the newest call carried it, and the
/// unbroken run of missed incoming calls since the number was last handled, newest first.
struct WaitingCaller {
    QString number;
    QList<RecentCall> calls;
    bool operator==(const WaitingCaller &) const = default;
};

/// The callers waiting for a call back, the one with the most recent call first. Calls are
/// grouped by numberKey of their number; a call at or before its number's handled mark (looked
/// up in `handled`) is left out, and a call without a time counts as the distant past. A group
/// waits when its newest remaining call is an incoming missed call from neither an extension
/// nor a special number. Pure; any thread.
QList<WaitingCaller> waitingCallers(const QList<RecentCall> &calls, const HandledTable &handled);

} // namespace ostrane
