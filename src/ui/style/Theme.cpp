/*
 * Resolves named colours for light or dark and tells QML when to read them again. A process-wide
 * link relays the desktop reader's changes to the attached objects; an item's object also listens
 * to the one attached to its window. A read goes through color(), which asks dark() for the
 * appearance and resolve() for the value. Nothing resolved is cached, so the order in which
 * objects hear a change does not matter, but a new input to a colour must lead to
 * paletteChanged().
 */
#include "ui/style/Theme.h"

#include "foundation/core/Follow.h"
#include "platform/appearance/DesktopAppearance.h"

#include <QQuickItem>
#include <QQuickWindow>

namespace ostrane {

namespace {

/// Carries the desktop's preference to every attached palette, so that a palette created
/// before followDesktop() hears the reader that comes later.
class DesktopLink : public QObject
{
    Q_OBJECT

public:
    static DesktopLink &instance()
    {
        // Built on first use, so palettes and followDesktop() may come in either order.
        static DesktopLink link;
        return link;
    }

    void follow(DesktopAppearance *desktop)
    {
        // The namespace is spelled out because this member function hides the free function of the
        // same name. Reduced motion is connected apart from the others since it feeds a different
        // signal.
        if (ostrane::follow(m_desktop, desktop, this, &DesktopLink::changed, &DesktopAppearance::colorSchemeChanged,
                            &DesktopAppearance::accentColorChanged)
            && desktop)
            connect(desktop, &DesktopAppearance::reducedMotionChanged, this, &DesktopLink::motionChanged);
        // Sent for a null reader too: palettes then fall back to light and the kit's accent, and
        // reduced motion reads as off.
        Q_EMIT changed();
        Q_EMIT motionChanged();
    }

    bool prefersDark() const { return m_desktop && m_desktop->prefersDark(); }
    QColor accent() const
    {
        const auto rgb = m_desktop ? m_desktop->accentColor() : std::nullopt;
        // An invalid colour stands for no accent offered; Theme::resolve() tests for it.
        return rgb ? QColor::fromRgbF(float(rgb->red), float(rgb->green), float(rgb->blue)) : QColor();
    }
    bool reducedMotion() const { return m_desktop && m_desktop->reducedMotion(); }

Q_SIGNALS:
    void changed();
    void motionChanged();

private:
    QPointer<DesktopAppearance> m_desktop;
};

} // namespace

QColor Theme::Adaptive::resolve(bool darkValue) const
{
    const quint32 rgb = darkValue ? dark : light;
    // 0x2F6BD8 splits into red 47, green 107 and blue 216.
    return QColor::fromRgb(int((rgb >> 16) & 0xFF), int((rgb >> 8) & 0xFF), int(rgb & 0xFF));
}

Theme::Adaptive Theme::values(Entry entry)
{
    switch (entry) {
    case Backdrop:
        return adaptive(0xF3F3F3, 0x1A1A1A);
    case Page:
        return adaptive(0xFFFFFF, 0x242424);
    case Pane:
        return adaptive(0xFAFAFA, 0x202020);
    case Card:
        return adaptive(0xFFFFFF, 0x2A2A2A);
    case Field:
        return adaptive(0xF2F2F2, 0x2E2E2E);
    case Raised:
        return adaptive(0xFFFFFF, 0x2A2A2A);
    case Border:
        return adaptive(0xE5E5E5, 0x383838);
    case ControlFill:
        return adaptive(0xF0F0F0, 0x333333);
    case Hover:
        return adaptive(0xF5F5F5, 0x2A2A2A);
    case Selection:
        return adaptive(0xE8E8E8, 0x303030);
    case PillFill:
        return adaptive(0xFFFFFF, 0x4A4A4A);
    case Ink:
        return adaptive(0x1F1F1F, 0xEDEDED);
    case InkMuted:
        return adaptive(0x424242, 0xC8C8C8);
    case InkSoft:
        return adaptive(0x5C5C5C, 0xAAAAAA);
    case InkFaint:
        return adaptive(0x676767, 0x999999);
    case Solid:
        return adaptive(0x1F1F1F, 0xEDEDED);
    case OnSolid:
        return adaptive(0xFFFFFF, 0x242424);
    case Amber:
        return adaptive(0x85560F, 0xE2B66A);
    case AmberWash:
        return adaptive(0xF7EEDD, 0x3A301F);
    case Green:
        return adaptive(0x2C6A44, 0x6CC08E);
    case GreenBright:
        return adaptive(0x34A065, 0x45B477);
    case GreenFill:
        return adaptive(0x1D6F45, 0x287A4E);
    case Red:
        return adaptive(0xA2382F, 0xF0857B);
    case RedFill:
        return adaptive(0xBF4339, 0xBF4339);
    case RedWash:
        return adaptive(0xF7E4E0, 0x3A2522);
    case White:
        return adaptive(0xFFFFFF, 0xFFFFFF);
    case Accent:
        return defaultAccent();
    // The empty result below would resolve to opaque black, which is why resolve() handles Clear
    // before it gets here.
    case Clear:
        break;
    }
    return {};
}

QColor Theme::resolve(Entry entry, bool darkValue)
{
    switch (entry) {
    case Accent: {
        // The desktop offers a single accent, used alike in light and dark; only the fallback
        // depends on darkValue.
        QColor accent = DesktopLink::instance().accent();
        if (!accent.isValid())
            return defaultAccent().resolve(darkValue);
        accent.setAlpha(255);
        return accent;
    }
    case Clear:
        return QColor(Qt::transparent);
    default:
        return values(entry).resolve(darkValue);
    }
}

bool Theme::drawsDark(Appearance appearance, bool desktopPrefersDark)
{
    switch (appearance) {
    case Light:
        return false;
    case Dark:
        return true;
    case FollowDesktop:
        return desktopPrefersDark;
    }
    return false;
}

void Theme::followDesktop(DesktopAppearance *desktop)
{
    DesktopLink::instance().follow(desktop);
}

bool Theme::desktopPrefersDark()
{
    return DesktopLink::instance().prefersDark();
}

bool Theme::desktopReducesMotion()
{
    return DesktopLink::instance().reducedMotion();
}

Theme *Theme::qmlAttachedProperties(QObject *object)
{
    // The attachee becomes the parent, so the palette is deleted with it.
    return new Theme(object);
}

Theme::Theme(QObject *attachee)
    : QObject(attachee)
{
    connect(&DesktopLink::instance(), &DesktopLink::changed, this, &Theme::paletteChanged);
    connect(&DesktopLink::instance(), &DesktopLink::motionChanged, this, &Theme::reduceMotionChanged);
    // An item may have no window yet, or move to another later, so windowChanged repeats the
    // attachment. A window's own object leaves m_window null, which ends the lookup in dark()
    // there.
    if (auto *item = qobject_cast<QQuickItem *>(attachee)) {
        m_item = item;
        connect(item, &QQuickItem::windowChanged, this, &Theme::attachToWindow);
        attachToWindow(item->window());
    } else if (qobject_cast<QQuickWindow *>(attachee)) {
        connect(this, &Theme::paletteChanged, this, &Theme::paintWindowPalette);
        // The connection covers later changes only; the first colours have to be set here.
        paintWindowPalette();
    }
}

// Qt Quick Controls draw every tooltip (the attached ToolTip's one instance too) in the colours of
// its window's palette, which knows nothing of our appearance: the window's palette takes the
// tooltip colours from here, so tooltips follow the window wherever they show.
void Theme::paintWindowPalette()
{
    auto *palette = qvariant_cast<QObject *>(parent()->property("palette"));
    if (!palette)
        return;
    palette->setProperty("toolTipBase", color(Raised));
    palette->setProperty("toolTipText", color(Ink));
}

void Theme::attachToWindow(QQuickWindow *window)
{
    // Without this, an item moved to another window would go on announcing the changes of the old
    // one.
    disconnect(m_windowConnection);
    // Passing true creates the window's palette object if nothing has asked for it yet, so there
    // is one to listen to.
    m_window = window ? qobject_cast<Theme *>(qmlAttachedPropertiesObject<Theme>(window, true)) : nullptr;
    if (m_window)
        m_windowConnection = connect(m_window, &Theme::paletteChanged, this, &Theme::paletteChanged);
    // The new window may draw in the other appearance, so bindings must read again even though no
    // palette changed.
    Q_EMIT paletteChanged();
}

void Theme::setAppearance(Appearance appearance)
{
    if (m_appearance == appearance)
        return;
    m_appearance = appearance;
    Q_EMIT appearanceChanged();
    // On a window this also reaches its items, through the connection made in attachToWindow().
    Q_EMIT paletteChanged();
}

bool Theme::dark() const
{
    // A Light or Dark set on this object wins over its window. Without a window, the desktop's
    // preference decides.
    if (m_appearance == FollowDesktop && m_window)
        return m_window->dark();
    return drawsDark(m_appearance, desktopPrefersDark());
}

QColor Theme::color(Entry entry, qreal opacity) const
{
    QColor result = resolve(entry, dark());
    // Opacity multiplies the alpha, so Clear stays transparent at 1.0; values outside 0 to 1 are
    // clamped, 1.5 counting as 1.
    result.setAlphaF(float(result.alphaF() * qBound(0.0, opacity, 1.0)));
    return result;
}

} // namespace ostrane

#include "Theme.moc"
