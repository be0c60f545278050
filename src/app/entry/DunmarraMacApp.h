#pragma once

#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickWindow>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

class QMenu;
class QSystemTrayIcon;

namespace ostrane {

class CrashReports;
class MacDelegate;
class TenantDemand;
class MenuBarMenu;
class MacToasts;
class WindowEnvironment;

/// The application: its delegate with the long-lived objects, the one toast model, the main
/// window (title "Ostrane", identifier "main") with its content and tasks, and the menu-bar
/// item. Main thread.
class DunmarraMacApp : public QObject
{
    Q_OBJECT

public:
    explicit DunmarraMacApp(std::unique_ptr<MacDelegate> delegate, QObject *parent = nullptr);
    ~DunmarraMacApp() override;

    MacDelegate *delegate() const { return m_delegate.get(); }
    MacToasts *toasts() const { return m_toasts.get(); }
    /// The delivery of the application's crash reports, started for every signed-in user.
    WindowEnvironment *environment() const { return m_environment; }
    /// The main window while it is open.
    QQuickWindow *window() const { return m_window; }
    /// The menu of the menu-bar item; it exists also where the desktop shows no such item.
    QMenu *menuBarMenu() const;
    /// Whether the desktop shows the menu-bar item (from the window's first frame on); without
    /// it, closing the window quits.
    bool hasMenuBarItem() const { return m_wantsMenuBarItem; }

    /// The window the launcher shows (a StartupWindow) and the engine to make its content with:
    /// the next showWindow puts the content in it rather than making a window.
    void adoptWindow(QQuickWindow *window, std::unique_ptr<QQmlEngine> engine);
    /// Shows the main window, building its content anew when it was closed; false when its
    /// content could not be made.
    bool showWindow();
    /// What the desktop handed this start, or a later start handed over: the window comes
    /// forward, and every phone link among the arguments goes to the shell (which dials only
    /// "tel:" and "callto:" links, and of those only what can be dialled).
    void openArguments(const QStringList &arguments);
    /// Quits, unless the delegate holds it up (a live call the user keeps); false then. A
    /// contact removal still inside its undo window, or on its way, is sent and answered first,
    /// so quitting never loses it. The other writes on their way (a reply, a contact's change)
    /// get up to kQuitWaitSeconds for their answers; a reply still unanswered then is kept for the
    /// next start, which offers it again. The application ends after that.
    bool quit();
    /// The desktop asks the application to end (SIGTERM, as when the session ends): it quits
    /// without asking, hanging up its calls, and keeps what is on its way as quit() does.
    void endRequested();
    /// How long quitting waits for the answers of the writes on their way.
    static constexpr int kQuitWaitSeconds = 5;
    /// How the application ends once quitting goes ahead: QCoreApplication::quit (tests
    /// replace it).
    void setTerminate(std::function<void()> terminate) { m_terminate = std::move(terminate); }

    /// At each opening of the window: restores the saved session.
    QCoro::Task<> restoreTask();
    /// At each opening of the window and whenever the session's identity changes: starts or
    /// stops what belongs to the signed-in user.
    QCoro::Task<> sessionTask();

private:
    /// Sends the contacts' removals and waits for their answers, and for the other writes up to
    /// the quit's deadline; keeps what is still unsent, then ends the application.
    QCoro::Task<> finishQuitting();
    /// A write is on its way, or a contact removal waits in its undo window.
    bool writesOut() const;
    /// Keeps the replies not to lose for the next start.
    void keepUnsent();
    void windowContent();
    void windowClosed();
    enum class TakeDown { now, later };
    /// Deletes the main window, its content first and the engine that made the content last:
    /// now, or once control is back in the event loop (from inside the window's own signals).
    void takeDownWindow(TakeDown when);
    /// After the window's first frame, once a run: the window's icon and the menu-bar item.
    void finishLaunching();
    void createMenuBarMenu();
    void showMenuBarItem();
    void dismissToast();

    std::unique_ptr<MacDelegate> m_delegate;
    std::unique_ptr<MacToasts> m_toasts;
    std::unique_ptr<CrashReports> m_crashReports;
    WindowEnvironment *m_environment;
    std::unique_ptr<QQmlEngine> m_engine;
    QPointer<QQuickWindow> m_window;
    /// The launcher's window until the content goes in.
    QPointer<QQuickWindow> m_adopted;
    std::unique_ptr<MenuBarMenu> m_menuBarMenu;
    QSystemTrayIcon *m_menuBarItem = nullptr;
    /// The desktop shows menu-bar items: one is shown once the window has drawn.
    bool m_wantsMenuBarItem = false;
    bool m_launched = false;
    /// Quitting goes ahead: it waits for the writes on their way.
    bool m_quitting = false;
    QMetaObject::Connection m_identityWatch;
    /// Counts the session task's runs: a run that finds a later one started stops.
    quint64 m_sessionRun = 0;
    std::function<void()> m_terminate = [] { QCoreApplication::quit(); };
    /// The main window's demand for the strip's live data, while the window exists.
    std::unique_ptr<TenantDemand> m_stripLive;
};

} // namespace ostrane
