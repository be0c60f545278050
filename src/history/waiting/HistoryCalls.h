#pragma once

#include "history/records/CallRecord.h"
#include "history/waiting/RecentCall.h"
#include "history/waiting/WaitingCallerFold.h"

/// A call-history record in the forms the dialer's lists and the waiting callers read. Pure;
/// any thread.
namespace ostrane::HistoryCalls {

/// The dialer's form of a call-history record.
RecentCall recentCall(const CallRecord &record);
/// A call-history record as the waiting callers read it, its place in the list `order`: the
/// parts of recentCall() the rule reads, without the words.
WaitingCallerFold::Call foldedCall(const CallRecord &record, qint64 order);

} // namespace ostrane::HistoryCalls
