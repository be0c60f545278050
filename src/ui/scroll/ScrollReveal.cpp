/*
 * Scrolls a page just far enough to show a control. reveal() reads the flickable's state through
 * its properties, controlArea() decides which rectangle counts as the control, and topShowing()
 * computes the new top from numbers alone.
 */
#include "ui/scroll/ScrollReveal.h"

#include <algorithm>

namespace ostrane {

namespace {

QRectF areaIn(QQuickItem *content, QQuickItem *item)
{
    return item->mapRectToItem(content, QRectF(0, 0, item->width(), item->height()));
}

} // namespace

ScrollReveal::ScrollReveal(QObject *parent)
    : QObject(parent)
{
}

void ScrollReveal::reveal(QQuickItem *flickable, QQuickItem *item, qreal margin)
{
    auto *content = flickable ? flickable->property("contentItem").value<QQuickItem *>() : nullptr;
    if (!content || !item || !content->isAncestorOf(item))
        return;
    const qreal top = flickable->property("contentY").toReal();
    const qreal view = flickable->height();
    // The height passed on leaves out both margins, so a box counts as fitting only if its margins
    // fit too.
    const qreal shown = topShowing(top, view, flickable->property("contentHeight").toReal(),
                                   controlArea(content, item, view - 2 * margin), margin);
    if (shown != top)
        flickable->setProperty("contentY", shown);
}

QRectF ScrollReveal::controlArea(QQuickItem *content, QQuickItem *item, qreal viewHeight)
{
    // A text that scrolls inside its own box (a text area in a scroll view) is as tall as all its
    // lines, most of them out of sight: the control is the box around it.
    QQuickItem *scroll = item->parentItem() ? item->parentItem()->parentItem() : nullptr;
    // For an item directly in the page's content, the grandparent is the page's own flickable,
    // which lies outside the content, so the item's own area is used.
    if (!scroll || !content->isAncestorOf(scroll) || !scroll->inherits("QQuickFlickable")
        || !scroll->property("interactive").toBool())
        return areaIn(content, item);
    QQuickItem *box = scroll->parentItem();
    if (box && box->inherits("QQuickScrollView"))
        box = box->parentItem();
    // A scroller placed straight in the content has no box of its own: the content is not its own
    // ancestor, so the scroller stands in.
    if (!box || !content->isAncestorOf(box))
        box = scroll;
    const QRectF whole = areaIn(content, box);
    return whole.height() <= viewHeight ? whole : areaIn(content, scroll);
}

qreal ScrollReveal::topShowing(qreal top, qreal viewHeight, qreal contentHeight, const QRectF &area, qreal margin)
{
    // Content shorter than the view gives 0, which keeps the clamps' bounds in order.
    const qreal lowest = std::max<qreal>(0, contentHeight - viewHeight);
    if (area.top() - margin < top)
        return std::clamp<qreal>(area.top() - margin, 0, lowest);
    // With top 100, view 400, margin 10 and an area from 480 to 560, 570 passes 500, so the top
    // becomes 170.
    if (area.bottom() + margin > top + viewHeight)
        return std::clamp<qreal>(area.bottom() + margin - viewHeight, 0, lowest);
    return top;
}

} // namespace ostrane
