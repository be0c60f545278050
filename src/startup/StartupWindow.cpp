/*
 * Sets up the main window with a cover item above its content. The cover's size is copied from the
 * content item on each change, and setStarting() shows or hides it.
 */
#include "startup/StartupWindow.h"

#include "foundation/core/AssignIfChanged.h"
#include "startup/StartupLook.h"

namespace ostrane {

StartupWindow::StartupWindow(QWindow *parent)
    : QQuickWindow(parent)
    , m_look(new StartupLook(contentItem()))
{
    setObjectName(QStringLiteral("main"));
    setTitle(QStringLiteral("Ostrane"));
    resize(1180, 760);
    setMinimumSize({820, 560});
    // Over the content that goes in behind it, across the whole window.
    m_look->setZ(1);
    m_look->setSize(contentItem()->size());
    // m_look is the context object, so the connection ends when that item is destroyed.
    connect(contentItem(), &QQuickItem::widthChanged, m_look, [this] { m_look->setWidth(contentItem()->width()); });
    connect(contentItem(), &QQuickItem::heightChanged, m_look, [this] { m_look->setHeight(contentItem()->height()); });
}

void StartupWindow::setStarting(bool starting)
{
    if (!assignIfChanged(m_starting, starting))
        return;
    // Hiding the cover also hides the spinner inside it, which stops its timer. This comes before
    // the signal, so listeners find the cover already switched.
    m_look->setVisible(starting);
    Q_EMIT startingChanged();
}

void StartupWindow::setProgressName(const QString &name)
{
    if (assignIfChanged(m_progressName, name))
        Q_EMIT progressNameChanged();
}

} // namespace ostrane
