/*
 * Starts the application and runs it until the event loop ends. The single-instance claim comes
 * early, so a second start hands its arguments to the first and exits before it installs a crash
 * handler or makes a window. The first start then sets up crash reports, the theme and the
 * application object, shows the window, opens its own arguments and begins to take those of later
 * starts.
 */
#include "app/AppStartup.h"
#include "app/entry/DunmarraMacApp.h"
#include "app/entry/MacDelegate.h"
#include "foundation/core/BundleInfo.h"
#include "platform/appearance/DesktopAppearance.h"
#include "platform/crash/CrashHandler.h"
#include "platform/crash/CrashReports.h"
#include "platform/instance/SingleInstance.h"
#include "platform/keychain/SecretServiceKeychain.h"
#include "shell/state/MacShell.h"
#include "ui/style/Theme.h"

#include <QApplication>
#include <QDBusConnection>
#include <QtQml/qqmlextensionplugin.h>

// A statically linked QML module is registered only if something refers to its plugin. Each module
// needs its line here, or QML that imports it fails at run time.
Q_IMPORT_QML_PLUGIN(Ostrane_AppPlugin)
Q_IMPORT_QML_PLUGIN(Ostrane_SettingsPlugin)
Q_IMPORT_QML_PLUGIN(Ostrane_CallsPlugin)
Q_IMPORT_QML_PLUGIN(Ostrane_MailboxPlugin)
Q_IMPORT_QML_PLUGIN(Ostrane_RosterPlugin)
Q_IMPORT_QML_PLUGIN(Ostrane_ConversationsPlugin)
Q_IMPORT_QML_PLUGIN(Ostrane_VoicemailPlugin)
Q_IMPORT_QML_PLUGIN(Ostrane_TranscriptPlugin)
Q_IMPORT_QML_PLUGIN(Ostrane_PeoplePlugin)
Q_IMPORT_QML_PLUGIN(Ostrane_ContactsPlugin)
Q_IMPORT_QML_PLUGIN(Ostrane_MessagingPlugin)
Q_IMPORT_QML_PLUGIN(Ostrane_TeamPlugin)
Q_IMPORT_QML_PLUGIN(Ostrane_PlaybackPlugin)
Q_IMPORT_QML_PLUGIN(Ostrane_CoordinatorPlugin)
Q_IMPORT_QML_PLUGIN(Ostrane_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Ostrane_PhonePlugin)
Q_IMPORT_QML_PLUGIN(Ostrane_UiPlugin)
Q_IMPORT_QML_PLUGIN(Ostrane_CallingPlugin)
Q_IMPORT_QML_PLUGIN(Ostrane_PlatformPlugin)
Q_IMPORT_QML_PLUGIN(Ostrane_FoundationPlugin)

int main(int argc, char *argv[])
{
    ostrane::AppStartup::prepareProcess();
    QApplication app(argc, argv);
    ostrane::AppStartup::describeApplication();

    // One running application per user: a later start (the desktop handing over a phone link)
    // passes its arguments on and ends.
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    // The bundle's reverse domain names both the bus service and the keychain entry point below.
    const ostrane::BundleInfo bundle = ostrane::BundleInfo::load();
    ostrane::SingleInstance instance(QDBusConnection::sessionBus(),
                                     ostrane::SingleInstance::busName(bundle.reverseDomain()));
    // The exit code tells the caller whether the running application took the arguments: 0 if it
    // did, 1 if not.
    if (instance.claim() == ostrane::SingleInstance::Claim::running)
        return instance.handOver(arguments) ? 0 : 1;

    // A crash of this run leaves its report for the next signed-in run to deliver.
    ostrane::CrashHandler::install(ostrane::CrashReports::forBundle(bundle).folder,
                                   ostrane::CrashHandler::identityOf(bundle));

    // Declared before the application object, so it is destroyed after it and stays alive for the
    // whole event loop.
    ostrane::DesktopAppearance desktopAppearance;
    ostrane::Theme::followDesktop(&desktopAppearance);

    ostrane::DunmarraMacApp ostraneApp(std::make_unique<ostrane::MacDelegate>(
        std::make_shared<ostrane::SecretServiceKeychain>(), bundle.reverseDomain()));
    // Without a window the process ends with code 1 before the event loop starts.
    if (!ostraneApp.showWindow())
        return 1;
    // The lambda looks the window up at each call instead of holding on to one pointer.
    ostraneApp.delegate()->applicationDidFinishLaunching([&ostraneApp] { return ostraneApp.window(); });
    // The desktop starts the app with a phone link to open as its argument.
    ostraneApp.openArguments(arguments);
    ostraneApp.takeOtherStarts(&instance);
    return QApplication::exec();
}
