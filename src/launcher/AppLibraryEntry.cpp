// The entry points of the app's library (ostrane_app.so), which the launcher looks up by name
// once its window has drawn its first frame. The library holds every area of the app and their
// QML modules, all but the start-up window's, which the launcher registers.

#include "app/entry/LaunchedApp.h"
#include "foundation/core/ModuleBuild.h"

#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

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

extern "C" {

/// The build this library belongs to: the launcher uses only a library of its own build.
Q_DECL_EXPORT const char *ostrane_module_build()
{
    return ostrane::kModuleBuild;
}

/// Starts the app in `window` (the launcher's StartupWindow, made by `engine`; both are taken
/// over) with the start's `arguments`. The running app, which the launcher deletes before the
/// application object, or nothing (with the window and engine gone) when it could not start.
Q_DECL_EXPORT QObject *ostrane_app_start(QQuickWindow *window, QQmlEngine *engine, const QStringList *arguments)
{
    auto app = std::make_unique<ostrane::LaunchedApp>(window, std::unique_ptr<QQmlEngine>(engine));
    if (!app->start(*arguments))
        return nullptr;
    return app.release();
}

/// What a later start handed over, for `app` (what ostrane_app_start gave).
Q_DECL_EXPORT void ostrane_app_open(QObject *app, const QStringList *arguments)
{
    static_cast<ostrane::LaunchedApp *>(app)->openArguments(*arguments);
}
}
