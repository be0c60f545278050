#pragma once

#include "calling/endpoint/MobileCallingOptions.h"
#include "calling/sync/IncomingAvailability.h"

#include <QVariantMap>

namespace ostrane {

/// The coordinator's values as the views read them: plain maps and names.
namespace CoordinatorViews {

/// id, number, displayName, label, callerId (empty when none), ready (absent counts as true),
/// reason (empty when none).
QVariantMap line(const MobileCallingOptions::Line &line);
/// "connecting", "ready", "reconnecting" or "unavailable".
QString availabilityName(IncomingAvailability availability);

} // namespace CoordinatorViews

} // namespace ostrane
