#pragma once

#include "foundation/core/FailureReport.h"
#include "ui/toasts/MacToasts.h"

#include <QPointer>

namespace ostrane {

/// The failure report that shows each sentence as an error toast; nothing once the toasts are
/// gone, or without toasts.
FailureReport toastFailures(QPointer<MacToasts> toasts);

} // namespace ostrane
