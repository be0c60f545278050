#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace ostrane {

/// A horizontal rule of dashes across its width, at half a point from its top, one point thick:
/// `dash` points drawn, `gap` points skipped (1 and 2 make a dotted line). Main thread.
class DashedLine : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)
    Q_PROPERTY(qreal dash READ dash WRITE setDash NOTIFY changed)
    Q_PROPERTY(qreal gap READ gap WRITE setGap NOTIFY changed)

public:
    explicit DashedLine(QQuickItem *parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    qreal dash() const { return m_dash; }
    void setDash(qreal dash);
    qreal gap() const { return m_gap; }
    void setGap(qreal gap);

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void changed();

private:
    QColor m_color = Qt::black;
    qreal m_dash = 3;
    qreal m_gap = 3;
};

} // namespace ostrane
