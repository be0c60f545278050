#pragma once

#include "foundation/core/CancellationToken.h"

#include <QSet>
#include <QString>

#include <optional>

namespace ostrane::coordinator {

/// A hand-off or merge in progress, by the id of the call being handed off.
struct Transfer {
    std::optional<QString> said;
    QSet<QString> legs;
    /// Cancels the transfer's watchdog.
    CancellationToken timer;
    std::optional<QString> into;
    std::optional<QString> parked;
};

} // namespace ostrane::coordinator
