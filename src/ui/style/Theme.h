#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class QQuickItem;
class QQuickWindow;

namespace ostrane {

class DesktopAppearance;

/// The kit's named colours, each with a light and a dark value. QML reads them as attached
/// properties of the type Theme (`color: Theme.ink`): the attached object follows the appearance of the window its item
/// is drawn in. A window follows the desktop's preference unless it sets `Theme.appearance` itself. Main thread; the
/// static colour functions are pure.
class Theme : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Theme)
    QML_UNCREATABLE("read the colours as attached properties: Theme.ink")
    // Named with its namespace: the type information the QML tools read must find it.
    QML_ATTACHED(ostrane::Theme)

    /// Set on a window to fix its appearance; items read the appearance of their window.
    Q_PROPERTY(Appearance appearance READ appearance WRITE setAppearance NOTIFY appearanceChanged)
    Q_PROPERTY(bool dark READ dark NOTIFY paletteChanged)
    /// This object again, for calls to color(): a binding re-reads what a property it read
    /// announces, never what a function returned, so `Theme.current.color(Theme.Accent, 0.35)`
    /// follows a switch between light and dark where `Theme.color(...)` would keep its colour.
    Q_PROPERTY(ostrane::Theme *current READ current NOTIFY paletteChanged)
    /// The desktop asks for reduced motion: the kit's animations are off.
    Q_PROPERTY(bool reduceMotion READ reduceMotion NOTIFY reduceMotionChanged)

    Q_PROPERTY(QColor backdrop READ backdrop NOTIFY paletteChanged)
    Q_PROPERTY(QColor page READ page NOTIFY paletteChanged)
    Q_PROPERTY(QColor pane READ pane NOTIFY paletteChanged)
    Q_PROPERTY(QColor card READ card NOTIFY paletteChanged)
    Q_PROPERTY(QColor field READ field NOTIFY paletteChanged)
    Q_PROPERTY(QColor raised READ raised NOTIFY paletteChanged)
    Q_PROPERTY(QColor border READ border NOTIFY paletteChanged)
    Q_PROPERTY(QColor controlFill READ controlFill NOTIFY paletteChanged)
    Q_PROPERTY(QColor hover READ hover NOTIFY paletteChanged)
    Q_PROPERTY(QColor selection READ selection NOTIFY paletteChanged)
    Q_PROPERTY(QColor pillFill READ pillFill NOTIFY paletteChanged)
    Q_PROPERTY(QColor ink READ ink NOTIFY paletteChanged)
    Q_PROPERTY(QColor inkMuted READ inkMuted NOTIFY paletteChanged)
    Q_PROPERTY(QColor inkSoft READ inkSoft NOTIFY paletteChanged)
    Q_PROPERTY(QColor inkFaint READ inkFaint NOTIFY paletteChanged)
    Q_PROPERTY(QColor solid READ solid NOTIFY paletteChanged)
    Q_PROPERTY(QColor onSolid READ onSolid NOTIFY paletteChanged)
    Q_PROPERTY(QColor accent READ accent NOTIFY paletteChanged)
    Q_PROPERTY(QColor amber READ amber NOTIFY paletteChanged)
    Q_PROPERTY(QColor amberWash READ amberWash NOTIFY paletteChanged)
    Q_PROPERTY(QColor green READ green NOTIFY paletteChanged)
    Q_PROPERTY(QColor greenBright READ greenBright NOTIFY paletteChanged)
    Q_PROPERTY(QColor greenFill READ greenFill NOTIFY paletteChanged)
    Q_PROPERTY(QColor red READ red NOTIFY paletteChanged)
    Q_PROPERTY(QColor redFill READ redFill NOTIFY paletteChanged)
    Q_PROPERTY(QColor redWash READ redWash NOTIFY paletteChanged)

    // Other names some screens use for the same entries.
    Q_PROPERTY(QColor text READ ink NOTIFY paletteChanged)
    Q_PROPERTY(QColor secondary READ inkSoft NOTIFY paletteChanged)
    Q_PROPERTY(QColor inkSecondary READ inkSoft NOTIFY paletteChanged)
    Q_PROPERTY(QColor tertiary READ inkFaint NOTIFY paletteChanged)
    Q_PROPERTY(QColor inkTertiary READ inkFaint NOTIFY paletteChanged)
    Q_PROPERTY(QColor danger READ red NOTIFY paletteChanged)
    Q_PROPERTY(QColor hangUpRed READ redFill NOTIFY paletteChanged)
    Q_PROPERTY(QColor line READ border NOTIFY paletteChanged)
    Q_PROPERTY(QColor hairline READ border NOTIFY paletteChanged)
    Q_PROPERTY(QColor panel READ card NOTIFY paletteChanged)
    Q_PROPERTY(QColor surface READ card NOTIFY paletteChanged)
    Q_PROPERTY(QColor cardFill READ card NOTIFY paletteChanged)
    Q_PROPERTY(QColor canvas READ page NOTIFY paletteChanged)
    Q_PROPERTY(QColor pageFill READ page NOTIFY paletteChanged)
    Q_PROPERTY(QColor sidebar READ pane NOTIFY paletteChanged)
    Q_PROPERTY(QColor fill READ controlFill NOTIFY paletteChanged)
    Q_PROPERTY(QColor fillSubtle READ controlFill NOTIFY paletteChanged)
    Q_PROPERTY(QColor fillPanel READ field NOTIFY paletteChanged)

public:
    enum Entry {
        Backdrop,
        Page,
        Pane,
        Card,
        Field,
        Raised,
        Border,
        ControlFill,
        Hover,
        Selection,
        PillFill,
        Ink,
        InkMuted,
        InkSoft,
        InkFaint,
        Solid,
        OnSolid,
        Accent,
        Amber,
        AmberWash,
        Green,
        GreenBright,
        GreenFill,
        Red,
        RedFill,
        RedWash,
        // Fixed colours that are no palette entry, for style tables.
        White,
        Clear
    };
    Q_ENUM(Entry)

    enum Appearance { FollowDesktop, Light, Dark };
    Q_ENUM(Appearance)

    /// A colour given by two 0xRRGGBB sRGB values, resolved per appearance, alpha 1.
    struct Adaptive {
        quint32 light = 0;
        quint32 dark = 0;
        QColor resolve(bool dark) const;
        bool operator==(const Adaptive &) const = default;
    };
    static constexpr Adaptive adaptive(quint32 light, quint32 dark) { return {light, dark}; }

    /// The light and dark values of an entry (for Accent the kit's own, used while the desktop
    /// offers none); Clear has none.
    static Adaptive values(Entry entry);
    static constexpr Adaptive defaultAccent() { return adaptive(0x2F6BD8, 0x4C8DF5); }
    /// An entry's colour in one appearance. Accent is the desktop's accent colour, when it offers one.
    static QColor resolve(Entry entry, bool dark);
    /// Whether a window drawn with this appearance draws dark, given the desktop's preference.
    static bool drawsDark(Appearance appearance, bool desktopPrefersDark);

    /// Makes windows that follow the desktop follow this reader; null draws light.
    static void followDesktop(DesktopAppearance *desktop);
    static bool desktopPrefersDark();
    static bool desktopReducesMotion();

    static Theme *qmlAttachedProperties(QObject *object);

    explicit Theme(QObject *attachee = nullptr);

    Appearance appearance() const { return m_appearance; }
    void setAppearance(Appearance appearance);
    bool dark() const;
    Theme *current() { return this; }
    bool reduceMotion() const { return desktopReducesMotion(); }

    /// An entry in this object's appearance, with an opacity laid on its alpha.
    Q_INVOKABLE QColor color(ostrane::Theme::Entry entry, qreal opacity = 1.0) const;

    QColor backdrop() const { return color(Backdrop); }
    QColor page() const { return color(Page); }
    QColor pane() const { return color(Pane); }
    QColor card() const { return color(Card); }
    QColor field() const { return color(Field); }
    QColor raised() const { return color(Raised); }
    QColor border() const { return color(Border); }
    QColor controlFill() const { return color(ControlFill); }
    QColor hover() const { return color(Hover); }
    QColor selection() const { return color(Selection); }
    QColor pillFill() const { return color(PillFill); }
    QColor ink() const { return color(Ink); }
    QColor inkMuted() const { return color(InkMuted); }
    QColor inkSoft() const { return color(InkSoft); }
    QColor inkFaint() const { return color(InkFaint); }
    QColor solid() const { return color(Solid); }
    QColor onSolid() const { return color(OnSolid); }
    QColor accent() const { return color(Accent); }
    QColor amber() const { return color(Amber); }
    QColor amberWash() const { return color(AmberWash); }
    QColor green() const { return color(Green); }
    QColor greenBright() const { return color(GreenBright); }
    QColor greenFill() const { return color(GreenFill); }
    QColor red() const { return color(Red); }
    QColor redFill() const { return color(RedFill); }
    QColor redWash() const { return color(RedWash); }

Q_SIGNALS:
    void appearanceChanged();
    void paletteChanged();
    void reduceMotionChanged();

private:
    void attachToWindow(QQuickWindow *window);
    void paintWindowPalette();

    QPointer<QQuickItem> m_item;
    QPointer<Theme> m_window; // the attached object of the item's window
    QMetaObject::Connection m_windowConnection;
    Appearance m_appearance = FollowDesktop;
};

} // namespace ostrane
