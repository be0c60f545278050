#pragma once

#include <QList>
#include <QQuickItem>
#include <QRectF>
#include <QString>

namespace ostrane::test {

/// The visible items of that name at or under `top`, in the order of the visual tree. Items
/// made by a Repeater have no QObject parent, so the visual tree is searched.
inline QList<QQuickItem *> everyShown(const QString &objectName, QQuickItem *top)
{
    QList<QQuickItem *> found;
    QList<QQuickItem *> pending{top};
    while (!pending.isEmpty()) {
        QQuickItem *item = pending.takeFirst();
        if (!item->isVisible())
            continue;
        if (item->objectName() == objectName)
            found << item;
        pending += item->childItems();
    }
    return found;
}

/// Where the item stands in its window.
inline QRectF sceneBox(const QQuickItem *item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

} // namespace ostrane::test
