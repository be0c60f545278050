/*
 * Draws a ring of fading spokes and moves the lit one on with a timer. Property setters and item
 * changes lead to followState(), which starts or stops that timer; each tick advances m_step and
 * asks for a repaint, and paint() works out the fading from m_step alone.
 */
#include "startup/SpinnerSpokes.h"

#include "foundation/core/AssignIfChanged.h"

#include <QPainter>
#include <QTimerEvent>

#include <algorithm>

namespace ostrane {

namespace {

// Whole-number division gives 83 ms a step, so twelve steps take 996 ms.
constexpr int kStepIntervalMs = 1000 / SpinnerSpokes::spokes;
/// How much each spoke behind the lit one fades.
constexpr qreal kFadePerStep = 0.07;

} // namespace

SpinnerSpokes::SpinnerSpokes(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setImplicitSize(m_size, m_size);
    connect(this, &QQuickItem::widthChanged, this, [this] { update(); });
    connect(this, &QQuickItem::heightChanged, this, [this] { update(); });
    followState();
}

void SpinnerSpokes::setSize(qreal size)
{
    if (!assignIfChanged(m_size, size))
        return;
    // An item given no explicit width or height takes its new size from here.
    setImplicitSize(size, size);
    update();
    Q_EMIT sizeChanged();
}

void SpinnerSpokes::setColor(const QColor &color)
{
    if (!assignIfChanged(m_color, color))
        return;
    update();
    Q_EMIT colorChanged();
}

void SpinnerSpokes::setRunning(bool running)
{
    if (!assignIfChanged(m_running, running))
        return;
    followState();
    Q_EMIT runningChanged();
}

void SpinnerSpokes::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickPaintedItem::itemChange(change, value);
    if (change == ItemVisibleHasChanged || change == ItemSceneChange)
        followState();
}

void SpinnerSpokes::followState()
{
    // The timer also rests while the item is in no window. m_step is kept, so the light goes on
    // from the spoke where it stopped.
    if (m_running && isVisible() && window())
        m_turn.start(kStepIntervalMs, Qt::PreciseTimer, this);
    else
        m_turn.stop();
}

void SpinnerSpokes::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_turn.timerId()) {
        QQuickPaintedItem::timerEvent(event);
        return;
    }
    m_step = (m_step + 1) % spokes;
    update();
}

void SpinnerSpokes::paint(QPainter *painter)
{
    // Each spoke hangs from the top edge, centred, over whole points (crisp at the small sizes),
    // and is turned about the spinner's centre.
    const qreal spokeWidth = std::max<qreal>(1, m_size * 0.1);
    // At size 16 the spoke is 1.6 by 4.48 points from x 7.2, which widens to whole points: x 7 to
    // 9 and y 0 to 5.
    const QRectF spoke = QRectF((width() - spokeWidth) / 2, 0, spokeWidth, m_size * 0.28).toAlignedRect();
    const QPointF centre(width() / 2, m_size / 2);
    painter->setPen(Qt::NoPen);
    painter->setBrush(m_color);
    for (int index = 0; index < spokes; ++index) {
        // Adding the spoke count keeps the remainder from going negative: with step 2 and index 11
        // the result is 3, an opacity of 0.79. The last spoke, 11 behind, still shows at 0.23.
        const int behind = (m_step - index + spokes) % spokes;
        painter->save();
        painter->translate(centre);
        painter->rotate(index * 360.0 / spokes);
        painter->translate(-centre);
        painter->setOpacity(1 - behind * kFadePerStep);
        painter->drawRoundedRect(spoke, spokeWidth / 2, spokeWidth / 2);
        painter->restore();
    }
}

} // namespace ostrane
