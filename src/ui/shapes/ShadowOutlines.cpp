/*
 * Fills a stack of nested rounded outlines, from the smallest to the largest, to imitate a blurred
 * shadow. Each fill also covers the area of those before it, so the shade builds up towards the
 * middle. The setters clamp their value, then call repaintPatch() only if the stored one changed.
 */
#include "ui/shapes/ShadowOutlines.h"

#include "foundation/core/AssignIfChanged.h"

#include <QPainter>
#include <QPainterPath>

namespace ostrane {

ShadowOutlines::ShadowOutlines(QQuickItem *parent)
    : ContinuousRectangle(parent)
{
    setBorderWidth(0);
}

void ShadowOutlines::setSpread(qreal spread)
{
    if (!assignIfChanged(m_spread, std::max(0.0, spread)))
        return;
    Q_EMIT spreadChanged();
    repaintPatch();
}

void ShadowOutlines::setLayers(int layers)
{
    // At least one layer, since paint() divides by the count.
    if (!assignIfChanged(m_layers, std::max(1, layers)))
        return;
    Q_EMIT layersChanged();
    repaintPatch();
}

void ShadowOutlines::paint(QPainter *painter, const QRectF &bounds) const
{
    painter->setRenderHint(QPainter::Antialiasing, antialiasing());
    for (int layer = 0; layer < m_layers; ++layer) {
        // The innermost first: its outline is the spread of one layer wider than the surface.
        const qreal inset = m_spread * (m_layers - layer - 1) / m_layers / 2;
        // Spread 12 in 3 layers gives insets 4, 2 and 0, with alpha scaled by 1, 2/3 and 1/3.
        QColor shade = color();
        shade.setAlphaF(float(shade.alphaF() * (m_layers - layer) / m_layers));
        painter->fillPath(path(bounds.adjusted(inset, inset, -inset, -inset), radius() - inset), shade);
    }
}

} // namespace ostrane
