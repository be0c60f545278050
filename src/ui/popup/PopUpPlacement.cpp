/*
 * Picks the vertical side first, then clamps x.
 */
#include "ui/popup/PopUpPlacement.h"

#include <algorithm>

namespace ostrane {

QPointF placePopUp(const QRectF &anchor, const QRectF &visible, const QSizeF &size)
{
    constexpr qreal gap = 4;
    qreal x = anchor.left();
    qreal y = anchor.bottom() + gap;
    // With the anchor at 700 to 730, a 100 high menu and bottom 800, 834 is too low, so y becomes
    // 596.
    if (y + size.height() > visible.bottom())
        y = anchor.top() - gap - size.height();
    x = std::max(x, visible.left() + gap);
    x = std::min(x, visible.right() - size.width() - gap);
    return {x, y};
}

} // namespace ostrane
