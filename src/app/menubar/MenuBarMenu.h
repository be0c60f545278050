#pragma once

#include "foundation/records/OwnAgentRecord.h"
#include "foundation/session/QuorvelSession.h"
#include "shell/sources/OwnAgentSource.h"
#include "shell/sources/OwnLineSource.h"
#include "ui/toasts/MacToasts.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QMenu;

namespace ostrane {

class MacCallCoordinator;
class MacToasts;
class QuorvelSession;

/// The pull-down menu of the menu-bar item: the queue status and do not disturb (while their
/// stores hold the user's agent record and line), the current call (mute, hang up), every ringing
/// offer (answer, decline, or end or hold the current call and answer), opening the window,
/// turning calling from this computer on or off, the update check and quitting. It is rebuilt
/// from the state of the moment each time it opens and holds nothing between openings. Main
/// thread.
class MenuBarMenu : public QObject
{
    Q_OBJECT

public:
    /// What the menu asks of the application.
    struct Actions {
        std::function<void()> openWindow;
        /// Opens the window on the phone pane's calling setup.
        std::function<void()> setUpCalling;
        std::function<void()> quit;
        /// Whether a check for updates may start now (none: the app has no updater), and the check.
        std::function<bool()> canCheckForUpdates;
        std::function<void()> checkForUpdates;
    };

    /// The stores of the queue status and do not disturb groups, and what their changes need;
    /// a group whose store is missing is left out.
    struct Stores {
        OwnAgentSource *agent = nullptr;
        OwnLineSource *line = nullptr;
        QuorvelSession *session = nullptr;
        MacToasts *toasts = nullptr;
    };

    MenuBarMenu(MacCallCoordinator *calls, Actions actions, QObject *parent = nullptr);
    ~MenuBarMenu() override;

    void setStores(Stores stores);
    OwnAgentSource *agent() const { return m_agent; }
    /// The words of a status: "You're available", "You're on break", "You're logged out of
    /// your queues".
    static QString statusWords(AgentStatus status);

    QMenu *menu() const { return m_menu.get(); }
    /// Builds the items anew from the coordinator's state; runs whenever the menu opens.
    void rebuild();

private:
    void addQueueStatus();
    void addDoNotDisturb();
    void addCurrentCall();
    void addOffers();
    void addCalling();
    void addLine(const QString &text);

    QPointer<MacCallCoordinator> m_calls;
    Actions m_actions;
    QPointer<OwnAgentSource> m_agent;
    QPointer<OwnLineSource> m_line;
    QPointer<QuorvelSession> m_session;
    QPointer<MacToasts> m_toasts;
    std::unique_ptr<QMenu> m_menu;
};

} // namespace ostrane
