#pragma once

#include "calling/model/CallParty.h"
#include "coordinator/Admission.h"
#include "coordinator/Listening.h"

#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

namespace ostrane::coordinator {

/// A call placed from here, as it is started once nothing stands in its way.
struct OutgoingCall {
    QString to;
    CallParty party;
    /// The call this one is the consultation of; none for a call of its own.
    std::optional<QUuid> consultFor;
    /// A take or listen the server admitted this call for.
    std::optional<Admission> admission;
    /// When the person asked for the call (CallClock).
    double action = 0;
    /// The rings this call keeps quiet while it lasts.
    QStringList rings;
    std::optional<Listening> listening;
};

} // namespace ostrane::coordinator
