#pragma once

#include <QQuickPaintedItem>

namespace ostrane {

/// The app's logo on the launch colour: a white ring with an arc of light blue inside it and a
/// white dot at its upper right, drawn at the item's size (kept square, centred) and at the
/// window's pixel ratio. Drawn here rather than read from a vector picture, so that the first
/// frame needs no picture library. Main thread.
class StartupLogo : public QQuickPaintedItem
{
    Q_OBJECT

public:
    explicit StartupLogo(QQuickItem *parent = nullptr);

    void paint(QPainter *painter) override;
};

} // namespace ostrane
