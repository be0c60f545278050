#pragma once

#include <QObject>
#include <QQuickItem>
#include <QRectF>
#include <QtQml/qqmlregistration.h>

namespace ostrane {

/// Brings the control that holds the keyboard into view, in a page or sheet that scrolls as a
/// whole: the one rule of every such place. Stateless; main thread.
class ScrollReveal : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit ScrollReveal(QObject *parent = nullptr);

    /// Scrolls `flickable` (a Flickable) the least that shows `item`'s control whole, with
    /// `margin` around it; nothing when the item is not inside its content. A text that scrolls
    /// inside its own box shows its box whole, or, with a box taller than the view, the part
    /// that scrolls.
    Q_INVOKABLE static void reveal(QQuickItem *flickable, QQuickItem *item, qreal margin);
    /// The area of `content` that shows `item`'s control, as reveal() reads it.
    static QRectF controlArea(QQuickItem *content, QQuickItem *item, qreal viewHeight);
    /// The content's top that shows `area` with `margin` around it: the current top when it
    /// already does, else the nearest one, kept within the content. Pure.
    static qreal topShowing(qreal top, qreal viewHeight, qreal contentHeight, const QRectF &area, qreal margin);
};

} // namespace ostrane
