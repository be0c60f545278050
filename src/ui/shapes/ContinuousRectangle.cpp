#include "ui/shapes/ContinuousRectangle.h"

#include "foundation/core/AssignIfChanged.h"

#include <QPainter>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGRectangleNode>
#include <QSGTexture>
#include <QtMath>

#include <memory>
#include <utility>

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

/// The patch's texture and the pieces that draw it: one, three or nine, as many as the spans ask
/// for. They are made with the node and changed in place after (the software renderer places a
/// node added under an item's existing node at the window's origin), so another count of pieces
/// makes a new node. The renderer walks and clips every piece on every frame of the window,
/// wherever that frame draws, so the node holds none it does not draw.
///
/// Of nine, the middle one is all of one colour, the fill with the wash over it: it is a plain
/// rectangle of that colour. An opaque one hides what lies under the surface from the software
/// renderer, which then does not paint it again when something moves on the surface.
class PatchNode : public QSGNode
{
public:
    static constexpr qsizetype kMiddleOfNine = 4;

    PatchNode(QQuickWindow *window, qsizetype pieces)
    {
        for (qsizetype i = 0; i < pieces; ++i) {
            if (pieces == 9 && i == kMiddleOfNine) {
                middle = window->createRectangleNode();
                appendChildNode(middle);
                continue;
            }
            QSGImageNode *piece = window->createImageNode();
            piece->setOwnsTexture(false);
            piece->setFiltering(QSGTexture::Linear);
            appendChildNode(piece);
        }
    }
    ~PatchNode() override
    {
        while (QSGNode *piece = firstChild())
            delete piece;
    }

    std::unique_ptr<QSGTexture> texture;
    QSizeF patch;
    qreal ratio = 0;
    QSGRectangleNode *middle = nullptr;
    /// The colour of the patch's middle.
    QColor middleColor;
};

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
    : QQuickItem(parent)
{
    setFlag(ItemHasContents);
    setAntialiasing(true);
}

template<typename T, typename Signal>
void ContinuousRectangle::set(T &field, const T &value, Signal changed)
{
    if (!assignIfChanged(field, value))
        return;
    Q_EMIT(this->*changed)();
    repaintPatch();
}

void ContinuousRectangle::repaintPatch()
{
    m_patchDirty = true;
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

void ContinuousRectangle::paint(QPainter *painter, const QRectF &bounds) const
{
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
    // Asked of every control on the way to the pointer, on every frame of the window: the
    // outline is made only for a point near a corner.
    const QRectF bounds(0, 0, width(), height());
    if (!bounds.contains(point))
        return false;
    const qreal reach = cornerSegments(std::max(0.0, m_radius), std::min(width(), height()) / 2).reach;
    if (bounds.adjusted(reach, 0, -reach, 0).contains(point) || bounds.adjusted(0, reach, 0, -reach).contains(point))
        return true;
    return path(bounds, m_radius).contains(point);
}

bool ContinuousRectangle::drawsAnything() const
{
    return m_color.alpha() > 0 || (m_wash > 0 && m_washColor.alpha() > 0)
        || (m_borderWidth > 0 && m_borderColor.alpha() > 0);
}

QList<ContinuousRectangle::Span> ContinuousRectangle::spans(qreal length, qreal shorter, qreal radius,
                                                            qreal borderWidth)
{
    const qreal budget = shorter / 2;
    const CornerSegments corner = cornerSegments(std::max(0.0, radius), budget);
    // A corner with a point or two of straight edge beside it, so the stretched middle is straight.
    const qreal cornerLength = qCeil(std::max(corner.reach, borderWidth)) + 2;
    // Where the corners ease less for want of room, the patch keeps the item's shorter side, so
    // that its corners ease as the item's do.
    const bool fullCorners = corner.reach >= (1 + smoothing) * corner.radius && budget >= corner.reach;
    // Two points of straight edge between the corners are what is stretched.
    const qreal patch = fullCorners ? 2 * cornerLength + 2 : std::max<qreal>(2 * cornerLength + 2, qCeil(shorter));
    if (length <= patch + 1)
        return {Span{0, length, 0, length}};
    return {Span{0, cornerLength, 0, cornerLength},
            Span{cornerLength, patch - cornerLength, cornerLength, length - cornerLength},
            Span{patch - cornerLength, patch, length - cornerLength, length}};
}

void ContinuousRectangle::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        update();
}

QSGNode *ContinuousRectangle::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    auto *node = static_cast<PatchNode *>(old);
    if (width() <= 0 || height() <= 0 || !window() || !drawsAnything()) {
        delete node;
        return nullptr;
    }
    const qreal shorter = std::min(width(), height());
    const QList<Span> across = spans(width(), shorter, m_radius, m_borderWidth);
    const QList<Span> down = spans(height(), shorter, m_radius, m_borderWidth);
    const qsizetype pieces = across.size() * down.size();
    if (node && node->childCount() != pieces) {
        delete node;
        node = nullptr;
    }
    if (!node)
        node = new PatchNode(window(), pieces);
    const QSizeF patch(across.constLast().sourceEnd, down.constLast().sourceEnd);
    const qreal ratio = window()->effectiveDevicePixelRatio();
    std::unique_ptr<QSGTexture> replaced;
    if (m_patchDirty || !node->texture || node->patch != patch || node->ratio != ratio) {
        QImage image(QSize(qCeil(patch.width() * ratio), qCeil(patch.height() * ratio)),
                     QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        paint(&painter, QRectF(QPointF(), patch));
        painter.end();
        if (node->middle) {
            const QPointF inMiddle(across.at(1).source + 1, down.at(1).source + 1);
            node->middleColor = image.pixelColor((inMiddle * ratio).toPoint());
        }
        // The old texture goes once no piece shows it any more.
        replaced = std::exchange(node->texture, std::unique_ptr<QSGTexture>(window()->createTextureFromImage(image)));
        node->patch = patch;
        node->ratio = ratio;
        m_patchDirty = false;
    }
    QSGNode *piece = node->firstChild();
    for (const Span &y : down) {
        for (const Span &x : across) {
            const QRectF target(x.target, y.target, x.targetEnd - x.target, y.targetEnd - y.target);
            if (piece == node->middle) {
                node->middle->setColor(node->middleColor);
                node->middle->setRect(target);
            } else {
                auto *image = static_cast<QSGImageNode *>(piece);
                image->setTexture(node->texture.get());
                image->setSourceRect(QRectF(x.source * ratio, y.source * ratio, (x.sourceEnd - x.source) * ratio,
                                            (y.sourceEnd - y.source) * ratio));
                image->setRect(target);
            }
            piece = piece->nextSibling();
        }
    }
    return node;
}

} // namespace ostrane
