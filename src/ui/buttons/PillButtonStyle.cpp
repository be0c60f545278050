/*
 * Keeps the whole look of each button kind in one table, look(), from which radius() and the
 * header's getters take single fields.
 */
#include "ui/buttons/PillButtonStyle.h"

#include <QFont>

namespace ostrane {

PillButtonStyle::PillButtonStyle(QObject *parent)
    : QObject(parent)
{
}

PillButtonStyle::Look PillButtonStyle::look(Kind kind)
{
    using P = Theme;
    // Each row follows the field order of Look, so reordering the struct means reordering every
    // row.
    switch (kind) {
    case Primary:
        return {P::OnSolid, P::Solid, P::Solid, 1.0, P::OnSolid, false, false, QFont::DemiBold};
    case Secondary:
        return {P::Ink, P::Raised, P::ControlFill, 1.0, P::Ink, false, true, QFont::Medium};
    case Positive:
        return {P::White, P::GreenFill, P::GreenFill, 1.0, P::Ink, true, false, QFont::DemiBold};
    case Danger:
        return {P::White, P::RedFill, P::RedFill, 1.0, P::Ink, true, false, QFont::DemiBold};
    case DangerSoft:
        return {P::Red, P::RedWash, P::RedWash, 1.0, P::Ink, false, false, QFont::DemiBold};
    case Soft:
        return {P::Accent, P::Accent, P::Accent, 0.14, P::Ink, false, false, QFont::Medium};
    }
    // Reached only by a value outside the enum, which is drawn as Secondary.
    return look(Secondary);
}

qreal PillButtonStyle::radius(Kind kind, qreal height)
{
    // A capsule 32 high gets radius 16.
    return look(kind).capsule ? height / 2 : 8;
}

} // namespace ostrane
