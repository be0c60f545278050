#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace ostrane {

/// A box of diagonal strokes (each rising from the bottom left, 6 points wide and 12 apart)
/// inside a rounded outline with continuous corners, edged by a dashed line (3 points drawn,
/// 3 skipped) inside that outline: a stretch of time set apart, such as a hold. Main thread.
class HatchedBox : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor hatchColor READ hatchColor WRITE setHatchColor NOTIFY changed)
    Q_PROPERTY(QColor borderColor READ borderColor WRITE setBorderColor NOTIFY changed)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY changed)

public:
    static constexpr qreal strokeWidth = 6;
    static constexpr qreal strokeStep = 12;

    explicit HatchedBox(QQuickItem *parent = nullptr);

    QColor hatchColor() const { return m_hatchColor; }
    void setHatchColor(const QColor &color);
    QColor borderColor() const { return m_borderColor; }
    void setBorderColor(const QColor &color);
    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void changed();

private:
    void restyle();

    QColor m_hatchColor = Qt::transparent;
    QColor m_borderColor = Qt::transparent;
    qreal m_radius = 8;
};

} // namespace ostrane
