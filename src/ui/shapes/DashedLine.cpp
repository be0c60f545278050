/*
 * Draws a one-point dashed rule across the item's width; the setters emit changed() and schedule a
 * repaint only when the value differs.
 */
#include "ui/shapes/DashedLine.h"

#include "foundation/core/AssignIfChanged.h"

#include <QPainter>

namespace ostrane {

DashedLine::DashedLine(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setImplicitHeight(1);
}

void DashedLine::setColor(const QColor &color)
{
    if (assignIfChanged(m_color, color)) {
        Q_EMIT changed();
        update();
    }
}

void DashedLine::setDash(qreal dash)
{
    if (assignIfChanged(m_dash, dash)) {
        Q_EMIT changed();
        update();
    }
}

void DashedLine::setGap(qreal gap)
{
    if (assignIfChanged(m_gap, gap)) {
        Q_EMIT changed();
        update();
    }
}

void DashedLine::paint(QPainter *painter)
{
    QPen pen(m_color, 1);
    // Square caps would lengthen each dash by half the pen at both ends, turning 1 on and 2 off
    // into 2 on and 1 off.
    pen.setCapStyle(Qt::FlatCap);
    // The pattern counts in pen widths; the pen is one point wide.
    pen.setDashPattern({m_dash, m_gap});
    painter->setPen(pen);
    painter->drawLine(QPointF(0, 0.5), QPointF(width(), 0.5));
}

} // namespace ostrane
