/*
 * Sets up a frameless, transparent tool window and offers each key press to a callback before the
 * default handling.
 */
#include "ui/popup/KeyPanel.h"

#include <QKeyEvent>

namespace ostrane {

KeyPanel::KeyPanel(QWindow *parent)
    : QQuickWindow()
{
    setTransientParent(parent);
    setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    // The transparent colour below needs a surface with an alpha channel to show what lies behind
    // the window.
    QSurfaceFormat surface = format();
    surface.setAlphaBufferSize(8);
    setFormat(surface);
    setColor(Qt::transparent);
}

void KeyPanel::keyPressEvent(QKeyEvent *event)
{
    if (m_keys && m_keys(event)) {
        event->accept();
        return;
    }
    QQuickWindow::keyPressEvent(event);
}

} // namespace ostrane
