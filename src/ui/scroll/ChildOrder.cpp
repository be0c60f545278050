/*
 * Sorts a copy of the child list by y, then carries that order over to the item by restacking.
 */
#include "ui/scroll/ChildOrder.h"

#include <QTimer>

#include <algorithm>

namespace ostrane {

ChildOrder::ChildOrder(QObject *parent)
    : QObject(parent)
{
}

void ChildOrder::byPlace(QQuickItem *parent)
{
    if (!parent)
        return;
    QList<QQuickItem *> children = parent->childItems();
    const auto above = [](const QQuickItem *one, const QQuickItem *other) { return one->y() < other->y(); };
    if (std::is_sorted(children.cbegin(), children.cend(), above))
        return;
    std::stable_sort(children.begin(), children.end(), above);
    // Walking forwards, each child goes right after one already in place: y 30, 10, 20 ends as 10,
    // 20, 30.
    for (qsizetype i = 1; i < children.size(); ++i)
        children.at(i)->stackAfter(children.at(i - 1));
}

void ChildOrder::byPlaceSoon(QQuickItem *parent)
{
    if (parent)
        QTimer::singleShot(0, parent, [parent] { byPlace(parent); });
}

} // namespace ostrane
