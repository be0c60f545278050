#pragma once

#include <QObject>
#include <QStringList>

#include <memory>

class QQmlEngine;
class QQuickWindow;

namespace ostrane {

class DesktopAppearance;
class DunmarraMacApp;
class EndSignals;

/// The app as the launcher starts it, once the window it shows has drawn its first frame: the
/// desktop's appearance followed, the delegate with the long-lived objects, and the application
/// with the launcher's window and engine; SIGTERM and SIGINT end it as quitting does. Main
/// thread.
class LaunchedApp : public QObject
{
    Q_OBJECT

public:
    /// Takes over `window` (a StartupWindow) and `engine`, which makes the window's content.
    LaunchedApp(QQuickWindow *window, std::unique_ptr<QQmlEngine> engine);
    ~LaunchedApp() override;

    /// Shows the window with its content and opens what the start was handed; false when the
    /// window's content could not be made.
    bool start(const QStringList &arguments);
    /// What a later start handed over (the launcher holds the application's bus name).
    void openArguments(const QStringList &arguments);

private:
    std::unique_ptr<DesktopAppearance> m_appearance;
    std::unique_ptr<DunmarraMacApp> m_app;
    std::unique_ptr<EndSignals> m_endSignals;
};

} // namespace ostrane
