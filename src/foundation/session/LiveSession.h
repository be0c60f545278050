#pragma once

#include "foundation/core/Errors.h"
#include "foundation/session/QuorvelSession.h"

#include <QPointer>

namespace ostrane {

/// The session a request task was given, or CancelledError when it has gone meanwhile (the
/// task's caller shows nothing for a cancellation).
inline QuorvelSession *liveSession(const QPointer<QuorvelSession> &session)
{
    if (!session)
        throw CancelledError();
    return session.data();
}

} // namespace ostrane
