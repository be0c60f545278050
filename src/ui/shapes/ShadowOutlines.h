#pragma once

#include "ui/shapes/ContinuousRectangle.h"

#include <QtQml/qqmlregistration.h>

namespace ostrane {

/// The soft shadow of a floating surface, for a renderer without blur: `layers` outlines with
/// continuous corners, each `spread / layers` wider than the one inside it and fainter, the
/// innermost in `color`, the outermost the item's own edge at its `radius`. All of them are one
/// patch, stretched as ContinuousRectangle stretches its own, so a shadow is a few pieces for
/// the renderer to walk on each frame, not a few for each outline. Main thread.
class ShadowOutlines : public ostrane::ContinuousRectangle
{
    Q_OBJECT
    QML_ELEMENT

    /// How much wider the outermost outline is than the surface it shades, in points.
    Q_PROPERTY(qreal spread READ spread WRITE setSpread NOTIFY spreadChanged)
    Q_PROPERTY(int layers READ layers WRITE setLayers NOTIFY layersChanged)

public:
    explicit ShadowOutlines(QQuickItem *parent = nullptr);

    qreal spread() const { return m_spread; }
    void setSpread(qreal spread);
    int layers() const { return m_layers; }
    void setLayers(int layers);

    void paint(QPainter *painter, const QRectF &bounds) const override;

Q_SIGNALS:
    void spreadChanged();
    void layersChanged();

private:
    qreal m_spread = 0;
    int m_layers = 1;
};

} // namespace ostrane
