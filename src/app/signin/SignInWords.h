/*
 * Holds the sign-in texts as constant members that QML reads as properties. Most are plain
 * literals, while the ones that name the computer or the application are joined with PlatformWords
 * when the object is constructed. The explanation that depends on a condition is a function
 * instead, since a constant property has no change signal and a binding could not follow it.
 */
#pragma once

#include "foundation/core/PlatformWords.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace ostrane {

/// The wording of the sign-in screen and of the two gates that stand in for the main window.
/// Stateless; one instance per QML engine.
class SignInWords : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString tagline MEMBER tagline CONSTANT)
    Q_PROPERTY(QString chooseAccount MEMBER chooseAccount CONSTANT)
    Q_PROPERTY(QString useAnotherLogin MEMBER useAnotherLogin CONSTANT)
    Q_PROPERTY(QString usernamePlaceholder MEMBER usernamePlaceholder CONSTANT)
    Q_PROPERTY(QString passwordPlaceholder MEMBER passwordPlaceholder CONSTANT)
    Q_PROPERTY(QString signIn MEMBER signIn CONSTANT)
    Q_PROPERTY(QString forgotPassword MEMBER forgotPassword CONSTANT)
    Q_PROPERTY(QString retrySavedSession MEMBER retrySavedSession CONSTANT)
    Q_PROPERTY(QString cancel MEMBER cancel CONSTANT)
    Q_PROPERTY(QString waitingForKeyring MEMBER waitingForKeyring CONSTANT)
    Q_PROPERTY(QString finishOnWebTitle MEMBER finishOnWebTitle CONSTANT)
    Q_PROPERTY(QString openWebSite MEMBER openWebSite CONSTANT)
    Q_PROPERTY(QString signOut MEMBER signOut CONSTANT)
    Q_PROPERTY(QString accountGateTitle MEMBER accountGateTitle CONSTANT)
    Q_PROPERTY(QString accountGateMessage MEMBER accountGateMessage CONSTANT)

public:
    using QObject::QObject;

    /// The finish-on-the-web explanation: it points to the browser when the page is known,
    /// else to the provider's web site.
    Q_INVOKABLE static QString finishOnWebExplanation(bool hasPage);

    const QString title = QStringLiteral("Ostrane");
    // The literal ends in a space and the full stop is added last, so thisComputer() has to give a
    // bare phrase that reads well after "on".
    const QString tagline = QStringLiteral("Calls on your extension, your voicemail and your queues, on ")
        + PlatformWords::thisComputer() + u'.';
    const QString chooseAccount = QStringLiteral("Choose the account to open.");
    const QString useAnotherLogin = QStringLiteral("Use another login");
    // One field takes either form of login; SignInForm passes the text on as typed, without
    // telling them apart.
    const QString usernamePlaceholder = QStringLiteral("Email or username");
    const QString passwordPlaceholder = QStringLiteral("Password");
    const QString signIn = QStringLiteral("Sign in");
    const QString forgotPassword = QStringLiteral("Forgot your password?");
    const QString retrySavedSession = QStringLiteral("Retry saved session");
    const QString cancel = QStringLiteral("Cancel");
    // Joined like the tagline: the computer's name closes the second sentence, so the space before
    // it and the full stop after it both belong here.
    const QString waitingForKeyring =
        QStringLiteral("Waiting for the keyring. Answer its window to keep your session on ")
        + PlatformWords::thisComputer() + u'.';
    const QString finishOnWebTitle = QStringLiteral("Finish setting up on the web");
    const QString openWebSite = QStringLiteral("Open the web quorvel");
    const QString signOut = QStringLiteral("Sign out");
    // The name stands between "The " and " is for", so desktopApp() has to be a singular phrase
    // without an article of its own.
    const QString accountGateTitle = QStringLiteral("The ") + PlatformWords::desktopApp()
        + QStringLiteral(" is for business accounts with a phone.");
    // A plain literal that takes nothing from PlatformWords, so it reads the same whatever
    // computer or application name the title above carries.
    const QString accountGateMessage =
        QStringLiteral("Use the quorvel in your browser, or the iPhone app, for this account.");
};

} // namespace ostrane
