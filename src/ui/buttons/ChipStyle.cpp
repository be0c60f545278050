#include "ui/buttons/ChipStyle.h"

#include <QFont>

namespace ostrane {

ChipStyle::ChipStyle(QObject *parent)
    : QObject(parent)
{
}

int ChipStyle::fontWeight(bool selected)
{
    return selected ? QFont::DemiBold : QFont::Normal;
}

Palette::Entry ChipStyle::chipText(bool selected)
{
    return selected ? Palette::Ink : Palette::InkSoft;
}

Palette::Entry ChipStyle::chipFill(bool selected)
{
    return selected ? Palette::Selection : Palette::Clear;
}

Palette::Entry ChipStyle::tabText(bool selected, bool pressed, bool hovering)
{
    if (selected || pressed)
        return Palette::Ink;
    return hovering ? Palette::InkMuted : Palette::InkSoft;
}

Palette::Entry ChipStyle::tabUnderline(bool selected)
{
    return selected ? Palette::Ink : Palette::Clear;
}

QString ChipStyle::tabAccessibleName(const QString &title, const QString &count)
{
    return count.isEmpty() ? title : title + QStringLiteral(", ") + count;
}

} // namespace ostrane
