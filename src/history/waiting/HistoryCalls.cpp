/*
 * Converts a call-history record into the dialer's RecentCall and into the call the waiting fold
 * reads. recentCall() takes the direction, missed state and time from foldedCall(), so both forms
 * agree on them.
 */
#include "history/waiting/HistoryCalls.h"

#include "foundation/dates/QuorvelDate.h"
#include "history/words/CallWords.h"

namespace ostrane::HistoryCalls {

RecentCall recentCall(const CallRecord &record)
{
    // The order is not read here, so 0 will do.
    const WaitingCallerFold::Call folded = foldedCall(record, 0);
    RecentCall call;
    call.number = folded.outgoing ? record.to.number : record.from.number;
    call.name = CallWords::titleCase(folded.outgoing ? record.to.name.value_or(QString()) : record.from.name);
    call.direction = record.direction;
    call.outgoing = folded.outgoing;
    call.missed = folded.missed;
    call.at = folded.at ? std::optional(QDateTime::fromMSecsSinceEpoch(*folded.at, Qt::UTC)) : std::nullopt;
    call.voicemailBox = record.to.voicemail_box;
    call.id = record.id;
    return call;
}

WaitingCallerFold::Call foldedCall(const CallRecord &record, qint64 order)
{
    const bool outgoing = record.direction == u"outbound";
    // An outgoing call is not counted as missed. An incoming one without a `missed` value is
    // missed when it was not answered.
    return WaitingCallerFold::call(outgoing ? record.to.number : record.from.number,
                                   QuorvelDate::parseMSecs(record.start_time), outgoing,
                                   !outgoing && record.missed.value_or(!record.answered), order);
}

} // namespace ostrane::HistoryCalls
