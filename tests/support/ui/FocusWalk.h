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

} // namespace ostrane::test
