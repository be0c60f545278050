/*
 * Identity is tested before ancestry because isAncestorOf does not count an item as its own
 * ancestor.
 */
#include "ui/focus/FocusTree.h"

namespace ostrane {

FocusTree::FocusTree(QObject *parent)
    : QObject(parent)
{
}

bool FocusTree::holds(QQuickItem *outer, QQuickItem *item)
{
    return outer && item && (outer == item || outer->isAncestorOf(item));
}

} // namespace ostrane
