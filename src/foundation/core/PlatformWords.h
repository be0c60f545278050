#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace ostrane {

/// The words with which texts name this machine, this app and the desktop's own places. Every
/// text people read that names one of them takes its words from here, so that it says what is
/// true on a Linux desktop; the rest of each text stays as it is. C++ reads the static
/// functions, QML the singleton's properties.
class PlatformWords : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString thisComputer READ thisComputer CONSTANT)
    Q_PROPERTY(QString addressBook READ addressBook CONSTANT)
    Q_PROPERTY(QString notificationSettings READ notificationSettings CONSTANT)

public:
    using QObject::QObject;

    /// The machine the app runs on: "Calls from this computer".
    static QString thisComputer() { return QStringLiteral("this computer"); }
    /// This app, after an article: "The desktop app is for business accounts with a phone."
    static QString desktopApp() { return QStringLiteral("desktop app"); }
    /// The person's own contacts on this machine: "Show names from your address book".
    static QString addressBook() { return QStringLiteral("your address book"); }
    /// The button that opens the desktop's settings for this app's notifications.
    static QString notificationSettings() { return QStringLiteral("Open notification settings"); }
    /// Why a call cannot use the microphone, and what fixes it here: the input device and its
    /// level in the desktop's sound settings, or the permission where a sandbox's portal asks.
    static QString microphoneRefused()
    {
        return QStringLiteral("The ") + desktopApp()
            + QStringLiteral(" can't use your microphone. Check the input device and its level in your desktop's "
                             "sound settings, and allow the microphone when your desktop asks, then try again.");
    }
    /// A call cannot reach the desktop's sound system (its sound server is not running): the
    /// call goes on and its sound comes back when the sound system does.
    static QString soundSystemUnreachable()
    {
        return QStringLiteral("The ") + desktopApp()
            + QStringLiteral(" can't reach your desktop's sound system, so this call has no sound. It comes back as "
                             "soon as the sound system runs again.");
    }
    /// Who may ask for the microphone (and notifications) when calling is turned on.
    static QString permissionAsker() { return QStringLiteral("Your desktop may ask"); }
    /// The secret store is locked: the login keyring opens when the person signs in to the desktop.
    static QString keyringLocked()
    {
        return QStringLiteral(
            "Your login keyring is locked. Sign in to the desktop once after restarting to receive calls.");
    }
};

} // namespace ostrane
