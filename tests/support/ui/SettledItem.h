#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRectF>
#include <QTest>

#include <utility>

namespace ostrane::test {

/// Waits until the item lies inside its window and has stayed where it is for a few frames
/// (50 ms): cards that spring in, rows a filtered list moves and a page that scrolls to a
/// section settle before a click aims at them. False when it does not settle within `timeoutMs`.
inline bool waitUntilSettled(QQuickItem *item, int timeoutMs = 5000)
{
    constexpr qint64 kStillMs = 50;
    const QPointer<QQuickItem> watched(item);
    QRectF last;
    QElapsedTimer still;
    still.start();
    return QTest::qWaitFor(
        [&] {
            if (!watched || !watched->window())
                return false;
            const QRectF area = watched->mapRectToScene(QRectF(0, 0, watched->width(), watched->height()));
            if (area != std::exchange(last, area))
                still.restart();
            const QQuickWindow *window = watched->window();
            return still.elapsed() >= kStillMs && QRectF(0, 0, window->width(), window->height()).contains(area);
        },
        timeoutMs);
}

} // namespace ostrane::test
