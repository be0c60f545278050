#pragma once

#include "calling/model/CallEntry.h"

#include <optional>

namespace ostrane::coordinator {

/// The calls a consultation links: the held first call and the consultation call.
struct ConsultPartners {
    std::optional<CallEntry> first;
    std::optional<CallEntry> consultation;
};

} // namespace ostrane::coordinator
