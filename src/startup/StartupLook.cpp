/*
 * Fills the item with one colour and lays a logo and a spinner over it as child items. A resize
 * goes into m_layout, whose change signal runs place(), while the fill is redrawn through
 * updatePaintNode().
 */
#include "startup/StartupLook.h"

#include "startup/SpinnerSpokes.h"
#include "startup/StartupLogo.h"

#include <QQuickWindow>
#include <QSGRectangleNode>

namespace ostrane {

StartupLook::StartupLook(QQuickItem *parent)
    : QQuickItem(parent)
    , m_logo(new StartupLogo(this))
    , m_spinner(new SpinnerSpokes(this))
{
    setObjectName(QStringLiteral("startupScreen"));
    // Without this flag Qt Quick does not call updatePaintNode() and the fill would be missing.
    setFlag(ItemHasContents);
    m_spinner->setObjectName(QStringLiteral("startupProgress"));
    connect(&m_layout, &StartupLayout::geometryChanged, this, &StartupLook::place);
    place();
}

void StartupLook::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // Width and height report separately, so a resize that changes both runs place() twice; the
    // second run has the final geometry.
    m_layout.setWidth(newGeometry.width());
    m_layout.setHeight(newGeometry.height());
    update();
}

void StartupLook::place()
{
    const qreal logoSide = m_layout.logoSide();
    m_logo->setSize({logoSide, logoSide});
    m_logo->setPosition(m_layout.logoCentre() - QPointF(logoSide, logoSide) / 2);
    m_spinner->setPosition(m_layout.progressCentre() - QPointF(m_spinner->width(), m_spinner->height()) / 2);
}

QSGNode *StartupLook::updatePaintNode(QSGNode *node, UpdatePaintNodeData *)
{
    // The node is null on the first call and is handed back later, so the constant colour is set
    // once and the rectangle each time.
    auto *fill = static_cast<QSGRectangleNode *>(node);
    if (!fill) {
        fill = window()->createRectangleNode();
        fill->setColor(launchBlue);
    }
    fill->setRect(boundingRect());
    return fill;
}

} // namespace ostrane
