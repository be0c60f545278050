/*
 * Picks a button's wash, scale and opacity from its state flags alone: disabled outranks pressed,
 * and pressed outranks hovering, so both together give 0.12.
 */
#include "ui/style/WashRule.h"

namespace ostrane {

WashRule::WashRule(QObject *parent)
    : QObject(parent)
{
}

qreal WashRule::amount(bool enabled, bool pressed, bool hovering)
{
    if (!enabled)
        return 0;
    if (pressed)
        return 0.12;
    return hovering ? 0.06 : 0;
}

qreal WashRule::scale(bool enabled, bool pressed)
{
    return enabled && pressed ? 0.97 : 1.0;
}

qreal WashRule::opacity(bool enabled)
{
    return enabled ? 1.0 : disabledOpacity();
}

} // namespace ostrane
