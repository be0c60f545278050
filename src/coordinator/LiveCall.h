#pragma once

#include "calling/media/MediaSession.h"
#include "coordinator/Admission.h"
#include "foundation/api/APIClient.h"
#include "foundation/core/CancellationToken.h"

#include <QString>

#include <memory>
#include <optional>

namespace ostrane::coordinator {

/// One call this computer is connected to or connecting. Identity matters: a LiveCall that is
/// no longer the one kept for its id is stale (MacCallCoordinator::isLive). Held by shared_ptr.
struct LiveCall {
    LiveCall(QString id, APIClient client)
        : id(std::move(id))
        , client(std::move(client))
    {
    }

    const QString id;
    /// Built from the registration's server and credential; every per-call request uses it.
    APIClient client;
    std::shared_ptr<MediaSession> media;
    std::optional<Admission> admission;
    /// Cancels the call's connect task.
    std::optional<CancellationToken> task;
    bool answered = false;
    bool confirmed = false;
    bool sipSeen = false;
};

} // namespace ostrane::coordinator
