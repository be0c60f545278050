/*
 * Hands a left press to the window system's move, or, where startSystemMove returns false, drags
 * the window itself from the start kept in m_press until release or ungrab.
 */
#include "phone/card/CardDragArea.h"

#include <QMouseEvent>
#include <QQuickWindow>

namespace ostrane {

CardDragArea::CardDragArea(QQuickItem *parent)
    : QQuickItem(parent)
{
    setAcceptedMouseButtons(Qt::LeftButton);
}

void CardDragArea::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    m_press.reset();
    QQuickWindow *panel = window();
    if (!panel || panel->type() != Qt::Tool || panel->startSystemMove())
        return;
    m_press = Press{event->globalPosition(), panel->position()};
}

void CardDragArea::mouseMoveEvent(QMouseEvent *event)
{
    QQuickWindow *panel = window();
    if (!m_press || !panel)
        return;
    // Measured from the press, so rounding does not add up: window at (100, 50), pointer from
    // (110, 60) to (130, 65), gives (120, 55).
    panel->setPosition(m_press->window + (event->globalPosition() - m_press->pointer).toPoint());
}

void CardDragArea::mouseReleaseEvent(QMouseEvent *event)
{
    mouseMoveEvent(event);
    m_press.reset();
}

void CardDragArea::mouseUngrabEvent()
{
    m_press.reset();
}

} // namespace ostrane
