#pragma once

#include <QColor>
#include <QPainterPath>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace ostrane {

/// A rectangle with continuous corners: each corner eases out of the straight edge into the arc
/// instead of meeting it abruptly, so a rounded surface reads as one smooth outline. A radius of
/// half the shorter side or more draws a capsule (a circle when square). It fills `color`, lays
/// `washColor` at the opacity `wash` over it (the kit buttons' hover and press wash) and strokes
/// `borderColor` inside its edge. Clicks and hovers land only inside the outline when the item
/// serves as a control's `containmentMask`.
///
/// Only the corners are drawn at their size: a patch with the four corners and a few points of
/// straight edge between them is painted once and its edges stretched across the item, so a
/// panel as tall as a list of two hundred rows holds a few kilobytes of pixels, not megabytes.
/// A rectangle that shows nothing (a button's wash at rest) has no node at all.
/// Main thread.
class ContinuousRectangle : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)
    Q_PROPERTY(QColor washColor READ washColor WRITE setWashColor NOTIFY washColorChanged)
    /// Opacity of the wash, 0 to 1.
    Q_PROPERTY(qreal wash READ wash WRITE setWash NOTIFY washChanged)
    /// Transparent draws no border.
    Q_PROPERTY(QColor borderColor READ borderColor WRITE setBorderColor NOTIFY borderColorChanged)
    Q_PROPERTY(qreal borderWidth READ borderWidth WRITE setBorderWidth NOTIFY borderWidthChanged)

public:
    /// How far the easing reaches along each edge, as a share of the radius beyond the radius.
    static constexpr qreal smoothing = 0.6;

    /// The outline of `rect` with continuous corners of `radius`, clockwise from the top edge.
    static QPainterPath path(const QRectF &rect, qreal radius);

    explicit ContinuousRectangle(QQuickItem *parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);
    QColor washColor() const { return m_washColor; }
    void setWashColor(const QColor &color);
    qreal wash() const { return m_wash; }
    void setWash(qreal wash);
    QColor borderColor() const { return m_borderColor; }
    void setBorderColor(const QColor &color);
    qreal borderWidth() const { return m_borderWidth; }
    void setBorderWidth(qreal width);

    /// Paints the rectangle `bounds` as this item draws itself (used for its patch).
    virtual void paint(QPainter *painter, const QRectF &bounds) const;
    bool contains(const QPointF &point) const override;

    /// One stretch of the patch along an axis: the patch's span [source, sourceEnd) is drawn
    /// over the item's span [target, targetEnd), in points.
    struct Span {
        qreal source = 0;
        qreal sourceEnd = 0;
        qreal target = 0;
        qreal targetEnd = 0;
        bool operator==(const Span &) const = default;
    };
    /// The patch's length along an axis of `length` points and the spans that draw it: the
    /// whole length as it is, or both corners as they are and a straight middle stretched.
    /// `shorter` is the item's shorter side, which sets how far the corners ease.
    static QList<Span> spans(qreal length, qreal shorter, qreal radius, qreal borderWidth);

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    /// Paints the patch again on the next sync: a property `paint` reads changed.
    void repaintPatch();

Q_SIGNALS:
    void colorChanged();
    void radiusChanged();
    void washColorChanged();
    void washChanged();
    void borderColorChanged();
    void borderWidthChanged();

private:
    template<typename T, typename Signal>
    void set(T &field, const T &value, Signal changed);
    /// Whether its fill, wash or border shows: one that shows none has no node to draw.
    bool drawsAnything() const;

    QColor m_color = Qt::white;
    qreal m_radius = 0;
    QColor m_washColor = Qt::transparent;
    qreal m_wash = 0;
    QColor m_borderColor = Qt::transparent;
    qreal m_borderWidth = 1;
    /// A property changed since the patch was last painted.
    bool m_patchDirty = true;
};

} // namespace ostrane
