/*
 * Works out rows as plain arithmetic in arrange and applies them to the child items in
 * updatePolish. Setters, children coming or going, width changes and the children's own size and
 * visibility signals just schedule a polish, so several changes before a frame share one layout
 * pass. That pass calls arrange twice: unlimited for the implicit width, then within the actual
 * width for positions, implicit height and contentWidth.
 */
#include "ui/layout/WordFlow.h"

#include "foundation/core/AssignIfChanged.h"

#include <algorithm>

namespace ostrane {

WordFlow::Arrangement WordFlow::arrange(const QList<QSizeF> &sizes, qreal spacing, qreal lineSpacing, qreal maxWidth)
{
    // Rows first: a child opens a new row when the row has something and it would pass the edge.
    QList<QList<qsizetype>> rows;
    qreal x = 0;
    for (qsizetype i = 0; i < sizes.size(); ++i) {
        // x already includes the gap before this child, and the gap after it does not count
        // against the edge. With widths 40, 50 and 30, spacing 10 and maxWidth 100, the second
        // child starts at 50 and ends at exactly 100, so it stays; the third would start at 110
        // and opens a new row.
        if (rows.isEmpty() || (x > 0 && x + sizes[i].width() > maxWidth)) {
            rows.emplaceBack();
            x = 0;
        }
        rows.last().append(i);
        x += sizes[i].width() + spacing;
    }

    Arrangement result;
    result.points.resize(sizes.size());
    qreal y = 0;
    qreal width = 0;
    for (const QList<qsizetype> &row : std::as_const(rows)) {
        qreal height = 0;
        for (const qsizetype i : row)
            height = std::max(height, sizes[i].height());
        qreal rowX = 0;
        for (const qsizetype i : row) {
            // In a row 20 high, a child 12 high is placed 4 below the row's top.
            result.points[i] = QPointF(rowX, y + (height - sizes[i].height()) / 2);
            rowX += sizes[i].width() + spacing;
        }
        // rowX has run one gap past the last child, so that gap is taken off.
        width = std::max(width, rowX - spacing);
        y += height + lineSpacing;
    }
    // y likewise ends one lineSpacing too far. With no rows it is still 0, and the max keeps the
    // height from becoming negative.
    result.size = QSizeF(width, std::max<qreal>(0, y - lineSpacing));
    return result;
}

WordFlow::WordFlow(QQuickItem *parent)
    : QQuickItem(parent)
{
}

void WordFlow::setSpacing(qreal spacing)
{
    if (!assignIfChanged(m_spacing, spacing))
        return;
    Q_EMIT spacingChanged();
    polish();
}

void WordFlow::setLineSpacing(qreal spacing)
{
    if (!assignIfChanged(m_lineSpacing, spacing))
        return;
    Q_EMIT lineSpacingChanged();
    polish();
}

void WordFlow::itemChange(ItemChange change, const ItemChangeData &value)
{
    if (change == ItemChildAddedChange)
        watch(value.item);
    if (change == ItemChildAddedChange || change == ItemChildRemovedChange)
        polish();
    QQuickItem::itemChange(change, value);
}

void WordFlow::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // Height is left out because rows break on width alone; a height bound to implicitHeight,
    // which updatePolish sets, would otherwise ask for another pass.
    if (newGeometry.width() != oldGeometry.width())
        polish();
}

void WordFlow::watch(QQuickItem *child)
{
    // A child that leaves and comes back still has its connections, so UniqueConnection prevents
    // doubled ones. Visibility is followed because a hidden child gives up its place.
    for (const auto signal :
         {&QQuickItem::implicitWidthChanged, &QQuickItem::implicitHeightChanged, &QQuickItem::visibleChanged})
        connect(child, signal, this, &QQuickItem::polish, Qt::UniqueConnection);
}

QList<QQuickItem *> WordFlow::shownChildren() const
{
    QList<QQuickItem *> shown;
    // As the positioners do, an item without a size (a Repeater) takes no place.
    for (QQuickItem *child : childItems())
        if (child->isVisible() && child->implicitWidth() > 0 && child->implicitHeight() > 0)
            shown.append(child);
    return shown;
}

void WordFlow::updatePolish()
{
    // Both arrange calls and the placing loop share this one list, so index i means the same child
    // in children, sizes and points.
    const QList<QQuickItem *> children = shownChildren();
    QList<QSizeF> sizes;
    sizes.reserve(children.size());
    for (const QQuickItem *child : children)
        sizes.append(QSizeF(child->implicitWidth(), child->implicitHeight()));

    // Unlimited, the flow is one row: how wide it would like to be.
    setImplicitWidth(arrange(sizes, m_spacing, m_lineSpacing).size.width());
    // Before it is given a width it is as wide as it likes.
    const qreal limit = width() > 0 ? width() : std::numeric_limits<qreal>::infinity();
    const Arrangement placed = arrange(sizes, m_spacing, m_lineSpacing, limit);
    for (qsizetype i = 0; i < children.size(); ++i) {
        children[i]->setPosition(placed.points[i]);
        children[i]->setSize(sizes[i]);
    }
    setImplicitHeight(placed.size.height());
    if (assignIfChanged(m_contentWidth, placed.size.width()))
        Q_EMIT contentWidthChanged();
}

} // namespace ostrane
