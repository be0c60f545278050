#pragma once

#include <QList>
#include <QQuickItem>
#include <QRectF>
#include <QString>

#include <utility>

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

/// Whether the item stands where it stood at the last look (`last`, updated to where it is in
/// the scene): a row that a list or a scroll still moves is not pressed where it was. For QTRY_*.
inline bool standsStill(QQuickItem *item, QRectF &last)
{
    const QRectF area = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    return area == std::exchange(last, area);
}

} // namespace ostrane::test
