#pragma once

#include <QColor>
#include <QPainterPath>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace ostrane {

/// A rectangle with continuous corners: each corner eases out of the straight edge into the arc
/// instead of meeting it abruptly, so a rounded surface reads as one smooth outline. A radius of
/// half the shorter side or more draws a capsule (a circle when square). It fills `color`, lays
/// `washColor` at the opacity `wash` over it (the kit buttons' hover and press wash) and strokes
/// `borderColor` inside its edge. Clicks and hovers land only inside the outline when the item
/// serves as a control's `containmentMask`. Main thread.
class ContinuousRectangle : public QQuickPaintedItem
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

    void paint(QPainter *painter) override;
    bool contains(const QPointF &point) const override;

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

    QColor m_color = Qt::white;
    qreal m_radius = 0;
    QColor m_washColor = Qt::transparent;
    qreal m_wash = 0;
    QColor m_borderColor = Qt::transparent;
    qreal m_borderWidth = 1;
};

} // namespace ostrane
