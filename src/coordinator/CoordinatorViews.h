#pragma once

#include "calling/endpoint/MobileCallingOptions.h"

#include <QVariantMap>

namespace ostrane {

/// The coordinator's values as the views read them: plain maps.
namespace CoordinatorViews {

/// id, number, displayName, label, callerId (empty when none), ready (absent counts as true),
/// reason (empty when none).
QVariantMap line(const MobileCallingOptions::Line &line);

} // namespace CoordinatorViews

} // namespace ostrane
