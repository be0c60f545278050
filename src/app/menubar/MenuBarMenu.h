#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QMenu;

namespace ostrane {

class MacCallCoordinator;

/// The pull-down menu of the menu-bar item: the current call (mute, hang up), every ringing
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
    };

    MenuBarMenu(MacCallCoordinator *calls, Actions actions, QObject *parent = nullptr);
    ~MenuBarMenu() override;

    QMenu *menu() const { return m_menu.get(); }
    /// Builds the items anew from the coordinator's state; runs whenever the menu opens.
    void rebuild();

private:
    void addCurrentCall();
    void addOffers();
    void addCalling();
    void addLine(const QString &text);

    QPointer<MacCallCoordinator> m_calls;
    Actions m_actions;
    std::unique_ptr<QMenu> m_menu;
};

} // namespace ostrane
