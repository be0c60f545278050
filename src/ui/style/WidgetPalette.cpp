#include "ui/style/WidgetPalette.h"

#include "ui/style/Theme.h"

#include <QApplication>

namespace ostrane {

QPalette WidgetPalette::palette(bool dark)
{
    const auto kit = [dark](Theme::Entry entry) { return Theme::resolve(entry, dark); };
    // The bevel shades (light, mid, dark, shadow) derive from the button and window colours.
    QPalette palette(kit(Theme::ControlFill), kit(Theme::Page));
    palette.setColor(QPalette::Base, kit(Theme::Card));
    palette.setColor(QPalette::AlternateBase, kit(Theme::Pane));
    palette.setColor(QPalette::Mid, kit(Theme::Border));
    palette.setColor(QPalette::Highlight, kit(Theme::Selection));
    palette.setColor(QPalette::ToolTipBase, kit(Theme::Raised));
    palette.setColor(QPalette::PlaceholderText, kit(Theme::InkFaint));
    palette.setColor(QPalette::Link, kit(Theme::Accent));
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::BrightText,
                            QPalette::HighlightedText, QPalette::ToolTipText})
        palette.setColor(role, kit(Theme::Ink));
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::HighlightedText})
        palette.setColor(QPalette::Disabled, role, kit(Theme::InkFaint));
    return palette;
}

WidgetPalette::WidgetPalette(QObject *parent)
    : QObject(parent)
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    m_theme = new Theme(this);
    connect(m_theme, &Theme::paletteChanged, this, &WidgetPalette::apply);
    apply();
}

// For the widgets' base class rather than the application: the application's palette is also
// the one Qt Quick Controls start from, and the windows draw with the kit's colours already.
void WidgetPalette::apply()
{
    QApplication::setPalette(palette(m_theme->dark()), "QWidget");
}

} // namespace ostrane
