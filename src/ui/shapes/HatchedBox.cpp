/*
 * Paints diagonal strokes clipped to a rounded outline, then a dashed border over them. A setter
 * that really changes a value goes through restyle(), which notifies bindings and schedules the
 * repaint that reads the new value.
 */
#include "ui/shapes/HatchedBox.h"

#include "foundation/core/AssignIfChanged.h"
#include "ui/shapes/ContinuousRectangle.h"

#include <QPainter>

#include <cmath>

namespace ostrane {

HatchedBox::HatchedBox(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
}

void HatchedBox::restyle()
{
    Q_EMIT changed();
    update();
}

void HatchedBox::setHatchColor(const QColor &color)
{
    if (assignIfChanged(m_hatchColor, color))
        restyle();
}

void HatchedBox::setBorderColor(const QColor &color)
{
    if (assignIfChanged(m_borderColor, color))
        restyle();
}

void HatchedBox::setRadius(qreal radius)
{
    if (assignIfChanged(m_radius, radius))
        restyle();
}

void HatchedBox::paint(QPainter *painter)
{
    const QRectF bounds(0, 0, width(), height());
    if (bounds.isEmpty())
        return;
    painter->setRenderHint(QPainter::Antialiasing, antialiasing());
    const qreal h = bounds.height();
    painter->save();
    // The strokes start and end beyond the left and right edges, so the clip is what shapes them
    // to the rounded corners.
    painter->setClipPath(ContinuousRectangle::path(bounds, m_radius));
    painter->setPen(QPen(m_hatchColor, strokeWidth));
    // Counted in whole lines: a step added to a floating-point position again and again drifts.
    const int lines = int(std::ceil((bounds.width() + h) / strokeStep));
    // A box 100 wide and 20 high gets 120 / 12 = 10 strokes, their feet running from x = -20 to x
    // = 88.
    for (int line = 0; line < lines; ++line) {
        const qreal x = -h + line * strokeStep;
        painter->drawLine(QPointF(x, h), QPointF(x + h, 0));
    }
    painter->restore();

    QPen border(m_borderColor, 1);
    border.setDashPattern({3, 3});
    painter->setPen(border);
    painter->setBrush(Qt::NoBrush);
    // Half a point of inset keeps the one-point border inside the bounds.
    painter->drawPath(ContinuousRectangle::path(bounds.adjusted(0.5, 0.5, -0.5, -0.5), m_radius - 0.5));
}

} // namespace ostrane
