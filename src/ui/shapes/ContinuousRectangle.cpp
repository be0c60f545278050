#include "ui/shapes/ContinuousRectangle.h"

#include "foundation/core/AssignIfChanged.h"

#include <QPainter>
#include <QtMath>

namespace ostrane {

namespace {

/// The lengths that shape one corner: the eased curve runs `a`, `b`, `c` along the edge into
/// `d` across it before the arc of `arcLength` (measured along each axis) takes over.
struct CornerSegments {
    qreal reach = 0; // from the corner to where the edge starts to curve
    qreal a = 0;
    qreal b = 0;
    qreal c = 0;
    qreal d = 0;
    qreal arcDegrees = 90;
    qreal radius = 0;
};

CornerSegments cornerSegments(qreal radius, qreal budget)
{
    CornerSegments s;
    s.radius = std::min(radius, budget);
    if (s.radius <= 0)
        return s;
    // Less room than the eased corner needs: ease less, down to a plain arc for a capsule.
    const qreal smoothing = std::clamp(budget / s.radius - 1, 0.0, ContinuousRectangle::smoothing);
    s.reach = std::min((1 + smoothing) * s.radius, budget);
    s.arcDegrees = 90 * (1 - smoothing);
    const qreal arcLength = qSin(qDegreesToRadians(s.arcDegrees / 2)) * s.radius * M_SQRT2;
    const qreal alpha = (90 - s.arcDegrees) / 2;
    const qreal arcToEdge = s.radius * qTan(qDegreesToRadians(alpha / 2));
    const qreal beta = 45 * smoothing;
    s.c = arcToEdge * qCos(qDegreesToRadians(beta));
    s.d = s.c * qTan(qDegreesToRadians(beta));
    s.b = std::max(0.0, (s.reach - arcLength - s.c - s.d) / 3);
    s.a = 2 * s.b;
    return s;
}

/// The point a quarter turn clockwise (on screen, y down) from `v`.
QPointF clockwise(QPointF v)
{
    return {-v.y(), v.x()};
}

/// Adds one corner, walking clockwise: `along` points along the edge that comes in, `next` along
/// the edge that goes out.
void addCorner(QPainterPath &path, QPointF corner, QPointF along, QPointF next, const CornerSegments &s)
{
    const QPointF start = corner - s.reach * along;
    path.lineTo(start);
    if (s.radius <= 0)
        return;
    const QPointF arcStart = start + (s.a + s.b + s.c) * along + s.d * next;
    path.cubicTo(start + s.a * along, start + (s.a + s.b) * along, arcStart);

    const QPointF end = corner + s.reach * next;
    const QPointF arcEnd = end - s.d * along - (s.a + s.b + s.c) * next;
    const QPointF centre = corner - s.radius * along + s.radius * next;
    // One cubic per arc of at most a quarter turn is exact to well under a hundredth of a point.
    const qreal handle = 4.0 / 3.0 * qTan(qDegreesToRadians(s.arcDegrees) / 4) * s.radius;
    const QPointF startTangent = clockwise((arcStart - centre) / s.radius);
    const QPointF endTangent = clockwise((arcEnd - centre) / s.radius);
    path.cubicTo(arcStart + handle * startTangent, arcEnd - handle * endTangent, arcEnd);

    path.cubicTo(arcEnd + s.d * along + s.c * next, arcEnd + s.d * along + (s.b + s.c) * next, end);
}

} // namespace

QPainterPath ContinuousRectangle::path(const QRectF &rect, qreal radius)
{
    QPainterPath path;
    if (rect.isEmpty())
        return path;
    const CornerSegments s = cornerSegments(std::max(0.0, radius), std::min(rect.width(), rect.height()) / 2);
    path.moveTo(rect.left() + s.reach, rect.top());
    addCorner(path, rect.topRight(), {1, 0}, {0, 1}, s);
    addCorner(path, rect.bottomRight(), {0, 1}, {-1, 0}, s);
    addCorner(path, rect.bottomLeft(), {-1, 0}, {0, -1}, s);
    addCorner(path, rect.topLeft(), {0, -1}, {1, 0}, s);
    path.closeSubpath();
    return path;
}

ContinuousRectangle::ContinuousRectangle(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

template<typename T, typename Signal>
void ContinuousRectangle::set(T &field, const T &value, Signal changed)
{
    if (!assignIfChanged(field, value))
        return;
    Q_EMIT(this->*changed)();
    update();
}

void ContinuousRectangle::setColor(const QColor &color)
{
    set(m_color, color, &ContinuousRectangle::colorChanged);
}
void ContinuousRectangle::setRadius(qreal radius)
{
    set(m_radius, radius, &ContinuousRectangle::radiusChanged);
}
void ContinuousRectangle::setWashColor(const QColor &color)
{
    set(m_washColor, color, &ContinuousRectangle::washColorChanged);
}
void ContinuousRectangle::setWash(qreal wash)
{
    set(m_wash, wash, &ContinuousRectangle::washChanged);
}
void ContinuousRectangle::setBorderColor(const QColor &color)
{
    set(m_borderColor, color, &ContinuousRectangle::borderColorChanged);
}
void ContinuousRectangle::setBorderWidth(qreal width)
{
    set(m_borderWidth, width, &ContinuousRectangle::borderWidthChanged);
}

void ContinuousRectangle::paint(QPainter *painter)
{
    const QRectF bounds(0, 0, width(), height());
    const QPainterPath outline = path(bounds, m_radius);
    painter->setRenderHint(QPainter::Antialiasing, antialiasing());
    painter->fillPath(outline, m_color);
    if (m_wash > 0 && m_washColor.alpha() > 0) {
        QColor wash = m_washColor;
        wash.setAlphaF(float(wash.alphaF() * std::min<qreal>(m_wash, 1)));
        painter->fillPath(outline, wash);
    }
    if (m_borderWidth > 0 && m_borderColor.alpha() > 0) {
        // Inside the edge: the stroke's centre line runs half its width in.
        const qreal inset = m_borderWidth / 2;
        painter->strokePath(path(bounds.adjusted(inset, inset, -inset, -inset), m_radius - inset),
                            QPen(m_borderColor, m_borderWidth));
    }
}

bool ContinuousRectangle::contains(const QPointF &point) const
{
    return path(QRectF(0, 0, width(), height()), m_radius).contains(point);
}

} // namespace ostrane
