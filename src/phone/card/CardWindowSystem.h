#pragma once

#include <QList>
#include <QPoint>
#include <QRect>

#include <functional>

class QObject;

namespace ostrane {

class MacCallCoordinator;

/// What the floating call card's panel asks of the window system. Frames are in the desktop's
/// global coordinates (top-left origin). The application's is CallCardWindow.
class CardWindowSystem
{
public:
    virtual ~CardWindowSystem() = default;

    /// Calls `changed` (on the main thread) whenever the application's main window or its
    /// activity may have changed: the window shown, hidden, minimised or closed, the application
    /// activated or deactivated.
    virtual void watch(std::function<void()> changed) = 0;
    /// The application has a main window: it exists, is visible and not minimised, and the
    /// application is active with it. The only state in which the panel may not show.
    virtual bool hasMainWindow() = 0;

    virtual bool panelVisible() const = 0;
    /// Builds fresh content (the call card over `calls`, acting through `shell`) and makes it
    /// the panel's content; the content calls `height` with its full height whenever that
    /// changes.
    virtual void setContent(MacCallCoordinator *calls, QObject *shell, std::function<void(qreal)> height) = 0;
    /// Takes the panel off the screen and discards its content.
    virtual void orderOut() = 0;
    /// Brings the panel forward without activating the application.
    virtual void orderFront() = 0;

    /// Restores the frame saved under the panel's name; false when none is saved.
    virtual bool restoreFrame() = 0;
    /// The available area of every screen, in the order the system lists them.
    virtual QList<QRect> screenFrames() const = 0;
    /// The available area of the primary screen; an empty rectangle at (0, 0) without one.
    virtual QRect mainScreenFrame() const = 0;
    virtual QRect frame() const = 0;
    /// Moves and sizes the panel; the new frame is saved under the panel's name.
    virtual void setFrame(const QRect &frame) = 0;
    /// Moves the panel, keeping its size.
    void setTopLeft(const QPoint &topLeft) { setFrame(QRect(topLeft, frame().size())); }
};

} // namespace ostrane
