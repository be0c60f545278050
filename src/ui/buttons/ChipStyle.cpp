/*
 * Picks theme entries and font weights for chips and tabs purely from the state flags passed in.
 */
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

Theme::Entry ChipStyle::chipText(bool selected)
{
    return selected ? Theme::Ink : Theme::InkSoft;
}

Theme::Entry ChipStyle::chipFill(bool selected)
{
    return selected ? Theme::Selection : Theme::Clear;
}

Theme::Entry ChipStyle::tabText(bool selected, bool pressed, bool hovering)
{
    // Pressing already gives a tab its selected colour; hovering matters only when it is neither
    // selected nor pressed.
    if (selected || pressed)
        return Theme::Ink;
    return hovering ? Theme::InkMuted : Theme::InkSoft;
}

Theme::Entry ChipStyle::tabUnderline(bool selected)
{
    return selected ? Theme::Ink : Theme::Clear;
}

QString ChipStyle::tabAccessibleName(const QString &title, const QString &count)
{
    // "Calls" with "12" reads "Calls, 12"; an empty count leaves no trailing comma.
    return count.isEmpty() ? title : title + QStringLiteral(", ") + count;
}

} // namespace ostrane
