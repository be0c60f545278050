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
    /// The claim went out and was not refused: the server may hold the call for this computer
    /// until it hears a hang-up.
    bool claimed = false;
    /// The hang-up of a call given up was sent; it goes once.
    bool hungUp = false;
    /// Counts the room's reconnections: the server is watched during the latest one only.
    int reconnectSpell = 0;
};

} // namespace ostrane::coordinator
