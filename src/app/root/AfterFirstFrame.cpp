#include "app/root/AfterFirstFrame.h"

#include "ui/style/TypeScale.h"

#include <QGuiApplication>
#include <QSignalBlocker>

namespace ostrane {

void AfterFirstFrame::componentComplete()
{
    if (m_waits && m_drawn) {
        QMetaObject::invokeMethod(this, &AfterFirstFrame::reach, Qt::QueuedConnection);
        return;
    }
    if (!m_waits || !m_window) {
        reach();
        return;
    }
    // Queued: the content is made after the frame's own work, not inside it.
    connect(m_window, &QQuickWindow::frameSwapped, this, &AfterFirstFrame::reach,
            Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
}

void AfterFirstFrame::reach()
{
    if (m_reached)
        return;
    {
        // No window holds a text yet, so none needs to hear that the fonts changed: a window
        // that hears it lays every text out again at its next frame, those made since included.
        const QSignalBlocker quiet(QGuiApplication::instance());
        TypeScale::loadFonts();
    }
    m_reached = true;
    Q_EMIT reachedChanged();
}

} // namespace ostrane
