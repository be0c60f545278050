#pragma once

#include "calling/words/CallBarWords.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace ostrane::coordinator {

/// One incoming call as offered to the person (MacCallCoordinator::Offer).
struct Offer {
    /// The call id.
    QString id;
    /// The caller's number.
    QString from;
    /// The name this computer's contacts give the caller's number, else the server's label.
    std::optional<QString> name;
    /// The line it rings on.
    QString lineId;
    CallBarWords::IncomingPhase phase = CallBarWords::IncomingPhase::ringing;

    bool operator==(const Offer &) const = default;
};

/// An offer remembered with the time it entered its current phase.
struct RememberedOffer {
    Offer offer;
    QDateTime since;

    bool operator==(const RememberedOffer &) const = default;
};

} // namespace ostrane::coordinator
