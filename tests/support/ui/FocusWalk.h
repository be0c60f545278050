#pragma once

#include <QQuickItem>
#include <QQuickWindow>
#include <QStringList>
#include <QTest>

namespace ostrane::test {

/// Whether the keyboard's item shows its focus ring: a control's ring is inside it, a text
/// field's on the frame around it (the nearest enclosing item that has one).
inline bool focusRingShown(const QQuickItem *focused)
{
    for (const QQuickItem *item = focused; item; item = item->parentItem()) {
        if (const auto *ring = item->findChild<QQuickItem *>(QStringLiteral("focusRing")))
            return ring->isVisible();
    }
    return false;
}

/// Where the keyboard went, press by press.
struct FocusWalk {
    /// The object name of the item with the keyboard after each press ("?" for an unnamed one).
    QStringList order;
    /// Those of them that showed no focus ring.
    QStringList withoutRing;
};

/// Presses Tab (Backtab when backwards) `presses` times in the window and notes where the
/// keyboard goes each time.
inline FocusWalk walkFocus(QQuickWindow *window, int presses, bool backwards = false)
{
    FocusWalk walk;
    for (int i = 0; i < presses; ++i) {
        const QQuickItem *before = window->activeFocusItem();
        QTest::keyClick(window, backwards ? Qt::Key_Backtab : Qt::Key_Tab);
        // A walk that stays put (one control only) is seen in the order, not here.
        static_cast<void>(QTest::qWaitFor([&] { return window->activeFocusItem() != before; }, 1000));
        const QQuickItem *focused = window->activeFocusItem();
        const QString name = focused && !focused->objectName().isEmpty() ? focused->objectName() : QStringLiteral("?");
        walk.order.append(name);
        // The ring follows the focus in the next frame.
        if (!QTest::qWaitFor([&] { return focusRingShown(window->activeFocusItem()); }, 1000))
            walk.withoutRing.append(name);
    }
    return walk;
}

/// Whether all of the item shows: inside the window and inside every clipping item around it
/// (a sheet's scrolling content).
inline bool wholeInView(const QQuickItem *item)
{
    const QRectF area = item->mapRectToScene(item->boundingRect()).adjusted(1, 1, -1, -1);
    QRectF view(0, 0, item->window()->width(), item->window()->height());
    for (const QQuickItem *up = item->parentItem(); up; up = up->parentItem()) {
        if (up->clip())
            view &= up->mapRectToScene(up->boundingRect());
    }
    return view.contains(area);
}

/// One round of Tab presses through a sheet, a pane or a screen.
struct FocusRound {
    /// The object name of each stop until the keyboard came back to the first ("?" for an
    /// unnamed one); the first stop is not repeated at the end.
    QStringList order;
    /// Stops that showed no focus ring.
    QStringList withoutRing;
    /// Stops outside the item the round was meant to stay in.
    QStringList outside;
    /// Stops not wholly inside the window when they had the keyboard: a person could not see them.
    QStringList outOfView;
    /// Whether the keyboard came back to the first stop within the presses allowed.
    bool cameRound = false;
};

/// Presses Tab until the keyboard comes back to where the first press put it (at most
/// `maxPresses` times) and notes every stop: its ring, whether it lies inside `within` and
/// whether the window shows all of it.
inline FocusRound walkRound(QQuickWindow *window, const QQuickItem *within, int maxPresses = 40)
{
    FocusRound round;
    const QQuickItem *first = nullptr;
    for (int press = 0; press < maxPresses; ++press) {
        const FocusWalk step = walkFocus(window, 1);
        const QQuickItem *focused = window->activeFocusItem();
        if (focused && focused == first) {
            round.cameRound = true;
            break;
        }
        if (!first)
            first = focused;
        const QString name = step.order.constFirst();
        round.order += name;
        round.withoutRing += step.withoutRing;
        const QQuickItem *up = focused;
        while (up && up != within)
            up = up->parentItem();
        if (!up)
            round.outside += name;
        // A sheet that scrolls brings the stop into view as the keyboard arrives.
        const auto inView = [window] {
            const QQuickItem *now = window->activeFocusItem();
            return now && wholeInView(now);
        };
        if (!QTest::qWaitFor(inView, 500))
            round.outOfView += name;
    }
    return round;
}

/// Walks one round through `within` (see `walkRound`) and checks it as a keyboard user needs
/// it: the keyboard comes back to where it started, never leaves `within`, and every stop shows
/// its ring and all of itself; `stops` are passed in that order (others may come between).
inline void checkRound(QQuickWindow *window, const QQuickItem *within, const QStringList &stops)
{
    QVERIFY(within);
    const FocusRound round = walkRound(window, within);
    const QString order = round.order.join(QStringLiteral(", "));
    QVERIFY2(round.cameRound, qPrintable(QStringLiteral("no way back: ") + order));
    QVERIFY2(round.withoutRing.isEmpty(), qPrintable(QStringLiteral("no ring: ") + round.withoutRing.join(u' ')));
    QVERIFY2(round.outside.isEmpty(), qPrintable(QStringLiteral("outside: ") + round.outside.join(u' ')));
    QVERIFY2(round.outOfView.isEmpty(), qPrintable(QStringLiteral("out of view: ") + round.outOfView.join(u' ')));
    // Read from the first expected stop, round the circle.
    const qsizetype start = stops.isEmpty() ? 0 : round.order.indexOf(stops.constFirst());
    QVERIFY2(start >= 0, qPrintable(stops.constFirst() + QStringLiteral(" never had the keyboard: ") + order));
    const QStringList fromStart = round.order.mid(start) + round.order.first(start);
    qsizetype at = 0;
    for (const QString &stop : stops) {
        at = fromStart.indexOf(stop, at);
        QVERIFY2(at >= 0, qPrintable(stop + QStringLiteral(" out of order or missing: ") + order));
    }
}

} // namespace ostrane::test
