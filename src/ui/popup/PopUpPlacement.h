#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

namespace ostrane {

/// Where a pop-up menu of `size` goes for a control at `anchor` (screen coordinates, y down):
/// 4 points below the control, or 4 points above it when it would pass the bottom of the visible
/// area; pushed in from the left and right edges to keep 4 points free, the right edge winning
/// when both bind.
QPointF placePopUp(const QRectF &anchor, const QRectF &visible, const QSizeF &size);

} // namespace ostrane
