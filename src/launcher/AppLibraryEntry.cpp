// The entry points of the app's library (ostrane_app.so), which the launcher looks up by name
// once its window has drawn its first frame. The library holds every area of the app and their
// QML modules (the plugins' import objects come with the plugins it links), all but the start-up
// window's, which the launcher registers.

#include "app/entry/LaunchedApp.h"
#include "foundation/core/ModuleBuild.h"

#include <QQmlEngine>

#include <memory>

extern "C" {

/// The build this library belongs to: the launcher uses only a library of its own build.
Q_DECL_EXPORT const char *ostrane_module_build()
{
    return ostrane::kModuleBuild;
}

/// Starts the app in `window` (the launcher's StartupWindow) with `engine` for its QML (both
/// are taken over) and the start's `arguments`. The running app, which the launcher deletes before the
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
