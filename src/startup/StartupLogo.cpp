/*
 * Paints the logo from fixed shapes on a 256-point square. paint() first moves and scales the
 * painter to the largest centred square in the item, so the shapes below it keep to the constants'
 * own coordinates.
 */
#include "startup/StartupLogo.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace ostrane {

namespace {

// The logo on a 256-point square.
constexpr qreal kSide = 256;
constexpr QPointF kCentre(128, 128);
constexpr qreal kRingRadius = 78;
// A stroke lies half on each side of its radius, so the ring covers 64 to 92 points from its
// centre.
constexpr qreal kRingWidth = 28;
// The arc runs clockwise from (156, 74) to (182, 100) on a circle of radius 62 about kArcCentre.
constexpr QPointF kArcCentre(127.13, 128.87);
constexpr qreal kArcRadius = 62;
constexpr qreal kArcStartDegrees = 62.24; // counter-clockwise from three o'clock
// Qt counts a negative sweep as clockwise; the arc ends at 62.24 - 34.49 = 27.75 degrees.
constexpr qreal kArcSweepDegrees = -34.49;
constexpr qreal kArcWidth = 12;
constexpr QPointF kDotCentre(190, 66);
constexpr qreal kDotRadius = 16;

} // namespace

StartupLogo::StartupLogo(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    connect(this, &QQuickItem::widthChanged, this, [this] { update(); });
    connect(this, &QQuickItem::heightChanged, this, [this] { update(); });
}

void StartupLogo::paint(QPainter *painter)
{
    const qreal side = std::min(width(), height());
    if (side <= 0)
        return;
    // In an item of 300 by 240 the side is 240: the drawing moves 30 points right and is scaled by
    // 0.9375.
    painter->translate((width() - side) / 2, (height() - side) / 2);
    painter->scale(side / kSide, side / kSide);

    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(Qt::white, kRingWidth));
    painter->drawEllipse(kCentre, kRingRadius, kRingRadius);

    QPainterPath arc;
    const QRectF circle(kArcCentre.x() - kArcRadius, kArcCentre.y() - kArcRadius, 2 * kArcRadius, 2 * kArcRadius);
    // Moves to the arc's start first, since arcTo() would otherwise join the path's origin to the
    // arc with a line.
    arc.arcMoveTo(circle, kArcStartDegrees);
    arc.arcTo(circle, kArcStartDegrees, kArcSweepDegrees);
    painter->setPen(QPen(QColor(0x9C, 0xC3, 0xFF), kArcWidth, Qt::SolidLine, Qt::RoundCap));
    painter->drawPath(arc);

    painter->setPen(Qt::NoPen);
    painter->setBrush(Qt::white);
    painter->drawEllipse(kDotCentre, kDotRadius, kDotRadius);
}

} // namespace ostrane
