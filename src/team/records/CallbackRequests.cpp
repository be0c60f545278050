/*
 * Builds one immutable, zero-count summary on first call and shares it.
 */
#include "team/records/CallbackRequests.h"

namespace ostrane {

const QueueCallbacks &QueueCallbacks::empty()
{
    static const QueueCallbacks none;
    return none;
}

} // namespace ostrane
