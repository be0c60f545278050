#pragma once

#include <QPoint>
#include <QPointF>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace ostrane {

/// A handle that moves the floating window it lies in: a left press on it starts the window
/// system's move of the window, or, where the window system offers none (an X server without a
/// window manager, the offscreen platform), the handle itself moves the window with the pointer
/// until the button is let go. Only a floating panel (a tool window, such as the floating call
/// card) moves so; in any other window (an offer over the main window) the press is taken and
/// does nothing, so it never reaches what lies beneath the card. Main thread.
class CardDragArea : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT

public:
    explicit CardDragArea(QQuickItem *parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseUngrabEvent() override;

private:
    /// Where the pointer and the window were at the press of a move the handle makes itself.
    struct Press {
        QPointF pointer;
        QPoint window;
    };
    std::optional<Press> m_press;
};

} // namespace ostrane
