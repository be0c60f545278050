#pragma once

#include "messaging/records/ThreadSummary.h"
#include "platform/notifications/TextNotice.h"

namespace ostrane {

/// The desktop notification of a thread's new inbound text: titled with the thread's title,
/// the last text's preview as its body.
TextNotice newTextNotice(const ThreadSummary &summary);

} // namespace ostrane
