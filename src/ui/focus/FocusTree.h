#pragma once

#include <QObject>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace ostrane {

/// Where the keyboard is, read against the tree of items: whether an item lies inside another.
/// Stateless.
class FocusTree : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit FocusTree(QObject *parent = nullptr);

    /// Whether `outer` is `item` or holds it, however deep; false when either is null.
    Q_INVOKABLE static bool holds(QQuickItem *outer, QQuickItem *item);
};

} // namespace ostrane
