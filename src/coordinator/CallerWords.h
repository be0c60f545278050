#pragma once

#include "calling/model/CallParty.h"
#include "coordinator/Offer.h"

namespace ostrane::coordinator {

/// The party of an offered call: the caller's name with the formatted number beside it when
/// the name says more than the number (present, not empty, neither the raw nor the formatted
/// number); otherwise the formatted number alone. Never a note.
CallParty callerWords(const Offer &offer);

} // namespace ostrane::coordinator
