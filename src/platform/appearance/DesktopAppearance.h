#pragma once

#include <QDBusConnection>
#include <QObject>

class QDBusVariant;

namespace ostrane {

/// The desktop's light or dark preference, read from the XDG settings portal
/// (org.freedesktop.appearance color-scheme) and followed while the portal announces changes.
/// Without a portal, or with an answer it cannot read, the preference stays "no preference",
/// which draws light. Main thread.
class DesktopAppearance : public QObject
{
    Q_OBJECT
    Q_PROPERTY(ColorScheme colorScheme READ colorScheme NOTIFY colorSchemeChanged)

public:
    /// The portal's values: 0 no preference, 1 prefer dark, 2 prefer light.
    enum class ColorScheme { NoPreference = 0, PreferDark = 1, PreferLight = 2 };
    Q_ENUM(ColorScheme)

    static QString portalService();

    /// Starts reading at once; the answer arrives later through colorSchemeChanged. Tests pass
    /// their own bus and the name of a stand-in portal.
    explicit DesktopAppearance(const QDBusConnection &bus = QDBusConnection::sessionBus(),
                               const QString &service = portalService(), QObject *parent = nullptr);

    ColorScheme colorScheme() const { return m_colorScheme; }
    bool prefersDark() const { return m_colorScheme == ColorScheme::PreferDark; }

Q_SIGNALS:
    void colorSchemeChanged();

private Q_SLOTS:
    void onSettingChanged(const QString &nameSpace, const QString &key, const QDBusVariant &value);

private:
    void read();
    void apply(const QVariant &value);

    QDBusConnection m_bus;
    QString m_service;
    ColorScheme m_colorScheme = ColorScheme::NoPreference;
    bool m_changeSeen = false;
};

} // namespace ostrane
