#pragma once

#include <QObject>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace ostrane {

/// Puts an item's children in the order of their places, top to bottom: the order of the
/// children is the order Tab walks them in, and a list adds each row it makes at the end, rows
/// made above the others included. Stateless; main thread.
class ChildOrder : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit ChildOrder(QObject *parent = nullptr);

    /// Reorders the children of `parent` by their y (stable for equal places); children
    /// already in order stay as they are.
    Q_INVOKABLE static void byPlace(QQuickItem *parent);
    /// The same once the events queued now are handled: after a list has placed the rows it has
    /// just made. Nothing when `parent` has gone by then.
    Q_INVOKABLE static void byPlaceSoon(QQuickItem *parent);
};

} // namespace ostrane
