#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace ostrane {

/// The hover and press treatment that every kit button shares: a wash of the button's tint
/// over its fill, a slight shrink while pressed, and the dimmed look of a disabled button.
/// Stateless.
class WashRule : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(qreal disabledOpacity READ disabledOpacity CONSTANT)
    Q_PROPERTY(int animationMs READ animationMs CONSTANT)

public:
    explicit WashRule(QObject *parent = nullptr);

    /// Opacity of the tint wash: none when disabled, 0.12 pressed, 0.06 hovered, else none.
    Q_INVOKABLE static qreal amount(bool enabled, bool pressed, bool hovering);
    /// 0.97 while pressed and enabled, else 1.
    Q_INVOKABLE static qreal scale(bool enabled, bool pressed);
    /// 1 when enabled, 0.45 when disabled.
    Q_INVOKABLE static qreal opacity(bool enabled);

    static qreal disabledOpacity() { return 0.45; }
    /// Every change of the wash animates wash and scale with an ease-out of this length.
    static int animationMs() { return 100; }
};

} // namespace ostrane
