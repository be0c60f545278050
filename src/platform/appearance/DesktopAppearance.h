#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QSet>

#include <optional>

class QDBusVariant;

namespace ostrane {

/// The desktop's appearance settings, read from the XDG settings portal and followed while the
/// portal announces changes: the light or dark preference (org.freedesktop.appearance
/// color-scheme), the accent colour (accent-color) and whether motion should be reduced
/// (reduced-motion, or GNOME's org.gnome.desktop.interface enable-animations switched off).
/// A setting the portal does not offer, or answers with a value it cannot read, keeps its
/// default: no colour-scheme preference (which draws light), no accent colour, full motion.
/// Main thread.
class DesktopAppearance : public QObject
{
    Q_OBJECT
    Q_PROPERTY(ColorScheme colorScheme READ colorScheme NOTIFY colorSchemeChanged)
    Q_PROPERTY(bool reducedMotion READ reducedMotion NOTIFY reducedMotionChanged)

public:
    /// The portal's values: 0 no preference, 1 prefer dark, 2 prefer light.
    enum class ColorScheme { NoPreference = 0, PreferDark = 1, PreferLight = 2 };
    Q_ENUM(ColorScheme)

    /// A colour as the portal gives it: sRGB components from 0 to 1.
    struct Rgb {
        double red = 0;
        double green = 0;
        double blue = 0;
        bool operator==(const Rgb &) const = default;
    };

    static QString portalService();

    /// Starts reading at once; the answers arrive later through the change signals. Tests pass
    /// their own bus and the name of a stand-in portal.
    explicit DesktopAppearance(const QDBusConnection &bus = QDBusConnection::sessionBus(),
                               const QString &service = portalService(), QObject *parent = nullptr);

    ColorScheme colorScheme() const { return m_colorScheme; }
    bool prefersDark() const { return m_colorScheme == ColorScheme::PreferDark; }
    /// Empty while the desktop offers no accent colour.
    std::optional<Rgb> accentColor() const { return m_accentColor; }
    bool reducedMotion() const { return m_motionReduced || !m_animationsEnabled; }
    /// True once every setting's first read has been answered, or has failed.
    bool settled() const { return m_pendingReads == 0; }

Q_SIGNALS:
    void settledChanged();
    void colorSchemeChanged();
    void accentColorChanged();
    void reducedMotionChanged();

private Q_SLOTS:
    void onSettingChanged(const QString &nameSpace, const QString &key, const QDBusVariant &value);

private:
    struct Setting;
    static const QList<Setting> &settings();

    void read(const Setting &setting);
    void applyColorScheme(const QVariant &value);
    void applyAccentColor(const QVariant &value);
    void applyReducedMotion(const QVariant &value);
    void applyAnimations(const QVariant &value);
    void setMotion(bool reduced, bool animationsEnabled);

    QDBusConnection m_bus;
    QString m_service;
    ColorScheme m_colorScheme = ColorScheme::NoPreference;
    std::optional<Rgb> m_accentColor;
    bool m_motionReduced = false;
    bool m_animationsEnabled = true;
    int m_pendingReads = 0;
    QSet<QString> m_changesSeen; // settings announced since the first reads went out
};

} // namespace ostrane
