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
};

} // namespace ostrane
