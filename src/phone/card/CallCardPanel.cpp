/*
 * Decides when the floating card is on screen and where. Changes of offers, calls or the main
 * window queue an update, which compares what is wanted with what is visible and calls show or
 * hide. While visible, the card reports its height back through a callback, and resize fits the
 * panel to it. All window work goes through CardWindowSystem.
 */
#include "phone/card/CallCardPanel.h"

#include "coordinator/MacCallCoordinator.h"

#include <algorithm>
#include <cmath>

namespace ostrane {

CallCardPanel::CallCardPanel(MacCallCoordinator *calls, QObject *shell, std::unique_ptr<CardWindowSystem> windows,
                             QObject *parent)
    : QObject(parent)
    , m_calls(calls)
    , m_shell(shell)
    , m_windows(std::move(windows))
{
    if (m_calls) {
        connect(m_calls, &MacCallCoordinator::offersChanged, this, &CallCardPanel::scheduleUpdate);
        connect(m_calls, &MacCallCoordinator::callsChanged, this, &CallCardPanel::scheduleUpdate);
    }
    // The guard lets a report that arrives after the panel is gone do nothing.
    m_windows->watch([self = QPointer(this)] {
        if (self)
            self->scheduleUpdate();
    });
    // Covers calls and offers that existed before the connections were made.
    update();
}

CallCardPanel::~CallCardPanel() = default;

bool CallCardPanel::wanted(const QList<coordinator::Offer> &offers, const std::optional<CallEntry> &shown,
                           const CallList::Entries &calls)
{
    return !offers.isEmpty() || shown.has_value() || !CallList::held(calls).isEmpty();
}

void CallCardPanel::scheduleUpdate()
{
    // Queued, so update reads the coordinator after the emitting code has finished. Several
    // changes in a row may queue several updates; the extra ones find the panel already right and
    // change nothing.
    QMetaObject::invokeMethod(this, &CallCardPanel::update, Qt::QueuedConnection);
}

void CallCardPanel::update()
{
    const bool wantsCard = m_calls && wanted(m_calls->offers(), m_calls->shownCall(), m_calls->calls());
    if (!wantsCard || m_windows->hasMainWindow()) {
        hide();
        return;
    }
    // A visible card follows the coordinator by itself.
    if (!m_windows->panelVisible())
        show();
}

void CallCardPanel::hide()
{
    if (m_windows->panelVisible())
        m_windows->orderOut();
}

void CallCardPanel::show()
{
    // Heights are applied from the event loop. One reported while the content is being set would
    // otherwise be dropped, because resize ignores a panel that is not visible yet.
    m_windows->setContent(m_calls, m_shell, [self = QPointer(this)](qreal height) {
        QMetaObject::invokeMethod(
            self,
            [self, height] {
                if (self)
                    self->resize(height);
            },
            Qt::QueuedConnection);
    });

    // The place it was left, as long as a screen still shows some of it.
    if (m_windows->restoreFrame()) {
        // A remembered frame can lie on a screen that is no longer connected; touching any current
        // screen is enough to keep it.
        const QRect frame = m_windows->frame();
        const QList<QRect> screens = m_windows->screenFrames();
        if (std::any_of(screens.cbegin(), screens.cend(),
                        [&](const QRect &screen) { return screen.intersects(frame); })) {
            m_windows->orderFront();
            return;
        }
    }
    // Else the top-right corner of the main screen's available area, with no margin.
    const QRect screen = m_windows->mainScreenFrame();
    // On a screen starting at x 0 and 1440 wide, the left edge lands at 940, so the 500-wide panel
    // ends at the right edge.
    m_windows->setTopLeft(QPoint(screen.x() + screen.width() - kWidth, screen.y()));
    m_windows->orderFront();
}

void CallCardPanel::resize(qreal height)
{
    // Written as !(height > 0) so that NaN is refused along with zero and negative heights.
    if (!m_windows->panelVisible() || !(height > 0))
        return;
    // Rounded up so the last row of the card is not cut off: 312.4 becomes 313.
    const int tall = static_cast<int>(std::ceil(height));
    const QRect frame = m_windows->frame();
    if (frame.height() == tall)
        return;
    // The top edge stays; the panel grows or shrinks downwards.
    m_windows->setFrame(QRect(frame.x(), frame.y(), kWidth, tall));
}

} // namespace ostrane
