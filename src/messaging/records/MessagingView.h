#pragma once

#include "foundation/json/JsonCodec.h"

namespace ostrane {

/// The thread list's filter; the raw texts are the `filter=` values of the list request.
enum class MessagingView { unassigned, mine, open, done };
OSTRANE_JSON_ENUM(MessagingView, unassigned, mine, open, done)

} // namespace ostrane
