#pragma once

#include "calling/model/CallEntry.h"

#include <optional>

namespace ostrane::coordinator {

/// How long an ended call stays in the call list before it is dismissed.
namespace CallDismissal {

/// Seconds until the entry is dismissed: 0 for a call that was on hold when it ended, 2 for a
/// call that left by park or voicemail drop (`parked`), 0 for one that ended transferred, 2
/// otherwise. None for an entry that is not ending or ended, and for an outgoing call the far
/// end ended before anyone answered: those stay until a view closes them.
std::optional<double> delay(const CallEntry &entry, bool parked);

} // namespace CallDismissal

} // namespace ostrane::coordinator
