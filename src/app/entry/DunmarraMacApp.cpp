#include "app/entry/DunmarraMacApp.h"

#include "ownline/store/OwnLineStore.h"
#include "team/hub/MacTenantLive.h"
#include "team/store/OwnAgentStore.h"
#include "voicemail/store/VoicemailStore.h"

#include "app/entry/MacDelegate.h"
#include "app/entry/OwnAgentFeed.h"
#include "app/entry/ParkedCallsFeed.h"
#include "app/jump/JumpLists.h"
#include "app/menubar/MenuBarLabel.h"
#include "app/menubar/MenuBarMenu.h"
#include "app/root/WindowEnvironment.h"
#include "calling/media/SignalWait.h"
#include "calling/timing/MainScheduler.h"
#include "contacts/device/DeviceContacts.h"
#include "contacts/store/ContactsStore.h"
#include "coordinator/MacCallCoordinator.h"
#include "foundation/api/AppUpdate.h"
#include "foundation/api/ServiceStatus.h"
#include "foundation/core/BundleInfo.h"
#include "foundation/core/Detach.h"
#include "foundation/session/QuorvelSession.h"
#include "messaging/store/MessagingStore.h"
#include "platform/crash/CrashReports.h"
#include "platform/update/Updates.h"
#include "shell/sources/OwnAgentSource.h"
#include "shell/state/MacShell.h"
#include "ui/style/WidgetPalette.h"
#include "ui/toasts/MacToasts.h"

#include <QCursor>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QIcon>
#include <QLoggingCategory>
#include <QMenu>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSystemTrayIcon>

#include <utility>

Q_LOGGING_CATEGORY(lcApp, "ostrane.app.application")

namespace ostrane {

namespace {

WindowEnvironment::Objects environmentObjects(MacDelegate *delegate, MacToasts *toasts)
{
    const BundleInfo bundle = BundleInfo::load();
    return {
        .session = delegate->session(),
        .toasts = toasts,
        .appUpdate = AppUpdate::shared(),
        .serviceStatus = ServiceStatus::shared(),
        .calls = delegate->calls(),
        .contacts = delegate->contacts(),
        .messaging = delegate->messaging(),
        .deviceContacts = delegate->deviceContacts(),
        .voicemail = delegate->voicemail(),
        .shell = delegate->shell(),
        .parked = delegate->parkedFeed(),
        .ownLine = delegate->ownLine(),
        .ownLineStore = delegate->ownLine(),
        .agent = delegate->agentFeed(),
        .jumpSources = delegate->jumpLists(),
        .hotKeys = delegate->hotKeys(),
        .updates = delegate->updates(),
        .apiBaseURL = bundle.apiBaseURL(),
        .linkDomain = bundle.linkDomain(),
        .tenantLive = delegate->tenantLive(),
        .agentStore = delegate->agent(),
    };
}

/// The hub's read of the own line; nothing once the store is gone.
QCoro::Task<> readOwnLine(QPointer<OwnLineStore> line, QuorvelSession *session)
{
    if (line)
        co_await line->refreshLine(session);
}

} // namespace

DunmarraMacApp::DunmarraMacApp(std::unique_ptr<MacDelegate> delegate, QObject *parent)
    : QObject(parent)
    , m_delegate(std::move(delegate))
    , m_toasts(std::make_unique<MacToasts>())
    , m_crashReports(std::make_unique<CrashReports>(CrashReports::forBundle(BundleInfo::load())))
    , m_environment(new WindowEnvironment(environmentObjects(m_delegate.get(), m_toasts.get()),
                                          std::make_shared<MainScheduler>(), this))
{
    // The tray item's menu and the dialogs draw light or dark as the windows do.
    new WidgetPalette(this);
    m_delegate->calls()->setToasts(m_toasts.get());
    // The shell brings the application forward by showing its window.
    m_delegate->shell()->setBringForward([this] { showWindow(); });
    // A phone link that cannot be dialled exactly says so rather than dial another number.
    connect(m_delegate->shell(), &MacShell::linkRefused, m_toasts.get(),
            [toasts = m_toasts.get()](const QString &message) { toasts->show(message, true); });
    createMenuBarMenu();
    // Without a menu-bar item nothing could bring a closed window back: closing it quits, so it
    // is held up like any other way of quitting. The item itself is shown after the window's
    // first frame.
    m_wantsMenuBarItem = QSystemTrayIcon::isSystemTrayAvailable();
    const bool closingQuits = !m_wantsMenuBarItem || MacDelegate::applicationShouldTerminateAfterLastWindowClosed();
    QGuiApplication::setQuitOnLastWindowClosed(closingQuits);
    m_environment->setQuitting({
        .quit = [this] { quit(); },
        .mayCloseWindow =
            [this, closingQuits] {
                if (!closingQuits)
                    return true;
                if (writesOut()) {
                    // The window stays until what is on its way is answered or kept; then the
                    // application ends.
                    quit();
                    return false;
                }
                if (!m_delegate->applicationShouldTerminate())
                    return false;
                keepUnsent();
                return true;
            },
    });
}

bool DunmarraMacApp::quit()
{
    if (m_quitting)
        return true;
    if (!m_delegate->applicationShouldTerminate())
        return false;
    detach(finishQuitting());
    return true;
}

void DunmarraMacApp::endRequested()
{
    if (m_quitting)
        return;
    m_delegate->endConnectedCalls();
    detach(finishQuitting());
}

bool DunmarraMacApp::writesOut() const
{
    const ContactsStore *contacts = m_delegate->contacts();
    return m_delegate->messaging()->sending() || contacts->changing() || contacts->waiting()
        || !contacts->sending().isEmpty();
}

void DunmarraMacApp::keepUnsent()
{
    const int kept = m_delegate->messaging()->keepUnsent();
    qCInfo(lcApp) << "quitting:" << kept << "unsent replies kept for the next start";
    const int texts = m_delegate->messaging()->keepNewTextsOut();
    qCInfo(lcApp) << "quitting:" << texts << "unsent new texts kept for the next start";
    const int edits = m_delegate->contacts()->keepUnsent();
    qCInfo(lcApp) << "quitting:" << edits << "unsaved contact edits kept for the next start";
}

QCoro::Task<> DunmarraMacApp::finishQuitting()
{
    QPointer self(this);
    m_quitting = true;
    ContactsStore *contacts = m_delegate->contacts();
    MessagingStore *messaging = m_delegate->messaging();
    // The removal inside its undo window goes out at once, beside the writes already out.
    QCoro::Task<> removals = contacts->flushRemovals();
    const QDeadlineTimer deadline{std::chrono::seconds(kQuitWaitSeconds)};
    const auto remaining = [&deadline] {
        return std::chrono::ceil<std::chrono::milliseconds>(deadline.remainingTimeAsDuration());
    };
    while (self && messaging->sending() && !deadline.hasExpired())
        co_await SignalWait(messaging, &MessagingStore::sendingChanged, remaining());
    while (self && contacts->changing() && !deadline.hasExpired())
        co_await SignalWait(contacts, &ContactsStore::changingChanged, remaining());
    if (!self)
        co_return;
    keepUnsent();
    co_await std::move(removals);
    if (self)
        self->m_terminate();
}

void DunmarraMacApp::openArguments(const QStringList &arguments)
{
    showWindow();
    for (const QString &argument : arguments)
        m_delegate->shell()->openPhoneLink(argument);
}

DunmarraMacApp::~DunmarraMacApp()
{
    disconnect(m_identityWatch);
    // The launcher's window, when its content never went in, goes before the engine too.
    delete m_adopted.data();
    takeDownWindow(TakeDown::now);
}

bool DunmarraMacApp::showWindow()
{
    if (!m_window)
        windowContent();
    if (!m_window)
        return false;
    m_window->show();
    m_window->raise();
    m_window->requestActivate();
    return true;
}

void DunmarraMacApp::adoptWindow(QQuickWindow *window, std::unique_ptr<QQmlEngine> engine)
{
    m_engine = std::move(engine);
    m_adopted = window;
}

void DunmarraMacApp::windowContent()
{
    const QVariantMap environment{{QStringLiteral("environment"), QVariant::fromValue(m_environment)}};
    if (m_adopted) {
        // The launcher's window: the content goes in behind its start-up screen.
        m_window = std::exchange(m_adopted, nullptr); // deleted before the engine
        QQmlComponent content(m_engine.get(), QUrl(QStringLiteral("qrc:/Ostrane/App/MainContent.qml")));
        QVariantMap properties = environment;
        properties.insert(QStringLiteral("window"), QVariant::fromValue(static_cast<QObject *>(m_window.data())));
        properties.insert(QStringLiteral("drawn"), true);
        // A component that failed to compile makes nothing (and must not be asked to).
        auto *item =
            content.isReady() ? qobject_cast<QQuickItem *>(content.createWithInitialProperties(properties)) : nullptr;
        if (!item) {
            qCCritical(lcApp).noquote() << "the main window's content could not be made:" << content.errorString();
            windowClosed();
            return;
        }
        item->setParent(m_window);
        item->setParentItem(m_window->contentItem());
    } else {
        // A plain engine: the window's QML needs no file selectors (which look every file up
        // again under each selector) and no translations.
        m_engine = std::make_unique<QQmlEngine>();
        m_engine->addImportPath(QStringLiteral("qrc:/")); // where the areas' QML modules live
        QQmlComponent main(m_engine.get(), QUrl(QStringLiteral("qrc:/Ostrane/App/Main.qml")));
        std::unique_ptr<QObject> made(main.createWithInitialProperties(environment));
        if (!qobject_cast<QQuickWindow *>(made.get())) {
            qCCritical(lcApp).noquote() << "the main window could not be made:" << main.errorString();
            made.reset();
            m_engine.reset();
            return;
        }
        m_window = static_cast<QQuickWindow *>(made.release()); // deleted before the engine
    }
    // The icons wait until the window's first frame is on screen (the vector icon's engine and
    // its drawing at every size): the window's icon, and the menu-bar item with its own.
    if (!m_launched) {
        connect(m_window, &QQuickWindow::frameSwapped, this, &DunmarraMacApp::finishLaunching,
                Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
    }
    // The main window keeps the parked calls and the own line live while it is shown.
    m_stripLive = m_delegate->tenantLive()->keepStripLive();
    connect(m_window, &QWindow::visibleChanged, this, [this](bool visible) {
        if (!visible)
            windowClosed();
    });

    QuorvelSession *session = m_delegate->session();
    detach(restoreTask());
    detach(sessionTask());
    // Queued: a change of identity comes before the rest of the change of the signed-in state
    // (the user, the record), which the task reads as it starts.
    m_identityWatch = connect(
        session, &QuorvelSession::identityChanged, this, [this] { detach(sessionTask()); }, Qt::QueuedConnection);
}

void DunmarraMacApp::windowClosed()
{
    // Closing the window ends its content and its tasks; opening it again starts both anew.
    disconnect(m_identityWatch);
    ++m_sessionRun; // a session task under way stops at its next wait
    m_stripLive.reset();
    // Called from the window's own signal: it goes once control is back in the event loop.
    takeDownWindow(TakeDown::later);
}

void DunmarraMacApp::takeDownWindow(TakeDown when)
{
    const auto takeDown = [when](QObject *part) {
        if (when == TakeDown::now)
            delete part;
        else
            part->deleteLater(); // in the order asked for, as they are posted
    };
    if (m_window) {
        // Its going is no user's closing.
        disconnect(m_window, nullptr, this, nullptr);
        // The content goes before the window: taken down with the window's items, a sheet still
        // open is moved off the window's overlay while that overlay goes, and Qt Quick Controls
        // then hands the keyboard to an item already deleted.
        const QList<QQuickItem *> content = m_window->findChildren<QQuickItem *>(Qt::FindDirectChildrenOnly);
        for (QQuickItem *item : content)
            if (item != m_window->contentItem())
                takeDown(item);
        takeDown(std::exchange(m_window, nullptr));
    }
    // The engine goes after every object it made.
    if (m_engine)
        takeDown(m_engine.release());
}

QCoro::Task<> DunmarraMacApp::restoreTask()
{
    QPointer self(this);
    co_await m_delegate->session()->restore();
    if (!self)
        co_return;
    co_await m_delegate->calls()->refresh();
}

QCoro::Task<> DunmarraMacApp::sessionTask()
{
    // A new run supersedes the one in progress, which stops at its next wait.
    QPointer self(this);
    const quint64 run = ++m_sessionRun;
    // What was read for the user before (or for nobody) goes with every change of the signed-in
    // state, so the next user never sees it.
    m_delegate->ownLine()->clear();
    m_delegate->voicemail()->clear();
    m_delegate->agent()->clear();
    // The signed-in user's services start here in their order (the address book's names, messaging,
    // the tenant hub, crash reports), and stop for nobody; the registration is refreshed last.
    // Either way the toast of the earlier state goes at the end.
    QuorvelSession *session = m_delegate->session();
    MessagingStore *messaging = m_delegate->messaging();
    MacTenantLive *live = m_delegate->tenantLive();
    // The address book's names are read anew for each signed-in user and dropped for nobody.
    DeviceContacts *device = m_delegate->deviceContacts();
    device->reload();
    if (session->isSignedIn()) {
        detach(device->refresh());
        const auto &user = session->user();
        if (user && user->hasService(QuorvelUser::Service::messaging))
            messaging->start(session);
        else
            messaging->reset();
        OwnLineStore *line = m_delegate->ownLine();
        live->start(
            session, [line = QPointer(line)](QuorvelSession *signedIn) { return readOwnLine(line, signedIn); },
            m_delegate->agent());
        // Crash reports go in a task of their own: not awaited, and not stopped by a later run.
        detach(m_crashReports->send(session));
        co_await m_delegate->calls()->refresh();
        if (!self || run != m_sessionRun)
            co_return;
    } else {
        messaging->reset();
        live->stop();
    }
    dismissToast();
}

void DunmarraMacApp::dismissToast()
{
    m_toasts->dismiss();
}

void DunmarraMacApp::finishLaunching()
{
    if (m_launched)
        return;
    m_launched = true;
    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/Ostrane/App/images/AppIcon.svg")));
    if (m_wantsMenuBarItem)
        showMenuBarItem();
}

void DunmarraMacApp::createMenuBarMenu()
{
    MacCallCoordinator *calls = m_delegate->calls();
    m_menuBarMenu = std::make_unique<MenuBarMenu>(calls,
                                                  MenuBarMenu::Actions{
                                                      .openWindow = [this] { showWindow(); },
                                                      // The phone pane opens the setup sheet it is asked for.
                                                      .setUpCalling =
                                                          [this] {
                                                              MacShell *shell = m_delegate->shell();
                                                              shell->setSection(MacShell::Section::phone);
                                                              shell->setWantsSetup(true);
                                                              showWindow();
                                                          },
                                                      .quit = [this] { quit(); },
                                                      .canCheckForUpdates =
                                                          [this] {
                                                              Updates *updates = m_delegate->updates();
                                                              return updates && updates->canCheck();
                                                          },
                                                      // The update window is the main window's.
                                                      .checkForUpdates =
                                                          [this] {
                                                              if (Updates *updates = m_delegate->updates()) {
                                                                  showWindow();
                                                                  updates->checkForUpdates();
                                                              }
                                                          },
                                                  });
    // The agent-status and own-line stores join the menu here once the application has them.
    m_menuBarMenu->setStores({.agent = m_delegate->agentFeed(),
                              .line = m_delegate->ownLine(),
                              .session = m_delegate->session(),
                              .toasts = m_toasts.get()});
}

void DunmarraMacApp::showMenuBarItem()
{
    MacCallCoordinator *calls = m_delegate->calls();
    m_menuBarItem = new QSystemTrayIcon(this);
    QMenu *menu = m_menuBarMenu->menu();
    m_menuBarItem->setContextMenu(menu);
    // Clicking the item opens its menu, at the pointer. A tray host opens the menu the item
    // publishes on a right click by itself; a left click, and a right click on a host that does
    // not read that menu, come here. A menu already open (the older X11 tray opens it on a right
    // click itself) stays where it is.
    connect(m_menuBarItem, &QSystemTrayIcon::activated, menu, [menu](QSystemTrayIcon::ActivationReason reason) {
        const bool click = reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::Context;
        if (click && !menu->isVisible())
            menu->popup(QCursor::pos());
    });
    const QPointer<OwnAgentSource> agent = m_menuBarMenu->agent();
    const auto follow = [this, calls, agent] {
        const MenuBarLabel::Look look = MenuBarLabel::look(*calls);
        const QString status = MenuBarLabel::statusSymbol(agent ? agent->agent() : std::nullopt);
        m_menuBarItem->setIcon(MenuBarLabel::icon(look, QGuiApplication::windowIcon(), status));
        m_menuBarItem->setToolTip(MenuBarLabel::words(look));
    };
    if (agent)
        connect(agent, &OwnAgentSource::agentChanged, m_menuBarItem, follow);
    connect(calls, &MacCallCoordinator::offersChanged, m_menuBarItem, follow);
    connect(calls, &MacCallCoordinator::callsChanged, m_menuBarItem, follow);
    follow();
    m_menuBarItem->show();
}

QMenu *DunmarraMacApp::menuBarMenu() const
{
    return m_menuBarMenu->menu();
}

} // namespace ostrane
