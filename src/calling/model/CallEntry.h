#pragma once

#include "calling/model/CallParty.h"
#include "calling/model/CallState.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace ostrane {

/// One call in the call list.
struct CallEntry {
    /// The call's id: the key by which the list's actions find the entry.
    QString id;
    CallState state;
    CallParty party;
    bool muted = false;
    /// When the call went on hold; present only while the state is active and held.
    std::optional<QDateTime> heldAt;
    /// When a reconnecting call's room gives up rejoining; present only while the state is
    /// reconnecting.
    std::optional<QDateTime> reconnectingUntil;
    /// The held call for which this call is the consultation leg of an attended transfer.
    std::optional<QString> consultFor;
    /// What the other party may still be hearing; stored for the views.
    std::optional<QString> callerHears;

    bool isHeld() const
    {
        const auto *active = state.as<CallState::Active>();
        return active && active->held;
    }

    bool operator==(const CallEntry &) const = default;
};

} // namespace ostrane
