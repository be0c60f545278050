/*
 * Holds the start-up screen's space, with negative sizes taken as zero, and works out the logo's
 * side from it on demand.
 */
#include "startup/StartupLayout.h"

#include "foundation/core/AssignIfChanged.h"

#include <algorithm>

namespace ostrane {

void StartupLayout::setWidth(qreal width)
{
    if (assignIfChanged(m_width, std::max<qreal>(width, 0)))
        Q_EMIT geometryChanged();
}

void StartupLayout::setHeight(qreal height)
{
    if (assignIfChanged(m_height, std::max<qreal>(height, 0)))
        Q_EMIT geometryChanged();
}

qreal StartupLayout::logoSide() const
{
    // For 1180 by 760, 0.6 of 760 is 456, so the cap of 240 decides; it does so from a smaller
    // dimension of 400 upwards.
    return std::min(std::min(m_width, m_height) * 0.6, maximumLogoSide);
}

} // namespace ostrane
