#pragma once

#include "app/root/RootActions.h"
#include "app/root/RootViewState.h"
#include "calling/timing/SyncScheduler.h"
#include "contacts/device/DeviceContacts.h"
#include "contacts/store/ContactsStore.h"
#include "coordinator/MacCallCoordinator.h"
#include "foundation/api/AppUpdate.h"
#include "foundation/api/ServiceStatus.h"
#include "foundation/session/QuorvelSession.h"
#include "messaging/store/MessagingStore.h"
#include "ownline/store/OwnLineStore.h"
#include "platform/hotkeys/HotKeys.h"
#include "platform/update/Updates.h"
#include "shell/sources/JumpSources.h"
#include "shell/sources/OwnAgentSource.h"
#include "shell/sources/OwnLineSource.h"
#include "shell/sources/ParkedCallsSource.h"
#include "shell/state/MacShell.h"
#include "team/hub/MacTenantLive.h"
#include "team/store/OwnAgentStore.h"
#include "ui/toasts/MacToasts.h"
#include "voicemail/store/VoicemailStore.h"
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

namespace ostrane {

class SyncScheduler;

/// Everything the main window's views reach: the application's long-lived objects (made by the
/// delegate; never made again by a view) and the root view's own state. Handed to the window
/// as its one initial property. Main thread.
class WindowEnvironment : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application for its window")
    Q_PROPERTY(ostrane::QuorvelSession *session READ session CONSTANT)
    Q_PROPERTY(ostrane::MacToasts *toasts READ toasts CONSTANT)
    Q_PROPERTY(ostrane::AppUpdate *appUpdate READ appUpdate CONSTANT)
    Q_PROPERTY(ostrane::ServiceStatus *serviceStatus READ serviceStatus CONSTANT)
    Q_PROPERTY(ostrane::RootViewState *rootState READ rootState CONSTANT)
    Q_PROPERTY(ostrane::RootActions *actions READ actions CONSTANT)
    /// The call coordinator; none in windows made without calling.
    Q_PROPERTY(ostrane::MacCallCoordinator *calls READ calls CONSTANT)
    /// The signed-in session's shared contacts; none in windows made without them.
    Q_PROPERTY(ostrane::ContactsStore *contacts READ contacts CONSTANT)
    /// The company's text threads; none in windows made without them.
    Q_PROPERTY(ostrane::MessagingStore *messaging READ messaging CONSTANT)
    /// The names from the desktop's address book; none in windows made without them.
    Q_PROPERTY(ostrane::DeviceContacts *deviceContacts READ deviceContacts CONSTANT)
    /// The signed-in session's voicemail; none in windows made without it.
    Q_PROPERTY(ostrane::VoicemailStore *voicemail READ voicemail CONSTANT)
    /// The selected section and the navigation requests; none in windows made without it.
    Q_PROPERTY(ostrane::MacShell *shell READ shell CONSTANT)
    /// The company's parked calls; none until their store is made.
    Q_PROPERTY(ostrane::ParkedCallsSource *parked READ parked CONSTANT)
    /// The user's own line; none until its store is made.
    Q_PROPERTY(ostrane::OwnLineSource *ownLine READ ownLine CONSTANT)
    /// The own-line settings store itself, which the Settings page reads and changes; none in
    /// windows made without it.
    Q_PROPERTY(ostrane::OwnLineStore *ownLineStore READ ownLineStore CONSTANT)
    /// The user's queue-agent status; none until its store is made.
    Q_PROPERTY(ostrane::OwnAgentSource *agent READ agent CONSTANT)
    /// What the quick jump finds beyond numbers and sections; none until its stores are made.
    Q_PROPERTY(ostrane::JumpSources *jumpSources READ jumpSources CONSTANT)
    /// The global hot keys (their `problem` says why some are missing); none in windows made
    /// without them.
    Q_PROPERTY(ostrane::HotKeys *hotKeys READ hotKeys CONSTANT)
    /// The application's updater; none when the bundle names no signed update feed.
    Q_PROPERTY(ostrane::Updates *updates READ updates CONSTANT)
    /// The API base address of the bundle, read once at launch.
    Q_PROPERTY(QString apiBaseURL READ apiBaseURL CONSTANT)
    /// The domain of the provider's web site, for links into it.
    Q_PROPERTY(QString linkDomain READ linkDomain CONSTANT)
    /// The account's live data (parked calls, team, queues); none in windows made without it.
    Q_PROPERTY(ostrane::MacTenantLive *tenantLive READ tenantLive CONSTANT)
    /// The own queue-agent store itself, which the Team screen reads, loads and changes; none in
    /// windows made without it.
    Q_PROPERTY(ostrane::OwnAgentStore *agentStore READ agentStore CONSTANT)

public:
    struct Objects {
        QuorvelSession *session = nullptr;
        MacToasts *toasts = nullptr;
        AppUpdate *appUpdate = nullptr;
        ServiceStatus *serviceStatus = nullptr;
        MacCallCoordinator *calls = nullptr;
        ContactsStore *contacts = nullptr;
        MessagingStore *messaging = nullptr;
        DeviceContacts *deviceContacts = nullptr;
        VoicemailStore *voicemail = nullptr;
        MacShell *shell = nullptr;
        ParkedCallsSource *parked = nullptr;
        OwnLineSource *ownLine = nullptr;
        OwnLineStore *ownLineStore = nullptr;
        OwnAgentSource *agent = nullptr;
        JumpSources *jumpSources = nullptr;
        HotKeys *hotKeys = nullptr;
        Updates *updates = nullptr;
        QString apiBaseURL;
        QString linkDomain;
        MacTenantLive *tenantLive = nullptr;
        OwnAgentStore *agentStore = nullptr;
    };

    explicit WindowEnvironment(Objects objects, std::shared_ptr<SyncScheduler> scheduler, QObject *parent = nullptr);
    ~WindowEnvironment() override;

    QuorvelSession *session() const { return m_objects.session; }
    MacToasts *toasts() const { return m_objects.toasts; }
    AppUpdate *appUpdate() const { return m_objects.appUpdate; }
    ServiceStatus *serviceStatus() const { return m_objects.serviceStatus; }
    RootViewState *rootState() const { return m_rootState; }
    RootActions *actions() const { return m_actions; }
    MacCallCoordinator *calls() const { return m_objects.calls; }
    ContactsStore *contacts() const { return m_objects.contacts; }
    MessagingStore *messaging() const { return m_objects.messaging; }
    DeviceContacts *deviceContacts() const { return m_objects.deviceContacts; }
    VoicemailStore *voicemail() const { return m_objects.voicemail; }
    MacShell *shell() const { return m_objects.shell; }
    ParkedCallsSource *parked() const { return m_objects.parked; }
    OwnLineSource *ownLine() const { return m_objects.ownLine; }
    OwnLineStore *ownLineStore() const { return m_objects.ownLineStore; }
    OwnAgentSource *agent() const { return m_objects.agent; }
    JumpSources *jumpSources() const { return m_objects.jumpSources; }
    HotKeys *hotKeys() const { return m_objects.hotKeys; }
    Updates *updates() const { return m_objects.updates; }
    QString apiBaseURL() const { return m_objects.apiBaseURL; }
    QString linkDomain() const { return m_objects.linkDomain; }
    MacTenantLive *tenantLive() const { return m_objects.tenantLive; }
    OwnAgentStore *agentStore() const { return m_objects.agentStore; }
    /// The timer service of the views' periodic work (the update re-check).
    SyncScheduler *scheduler() const { return m_scheduler.get(); }

    /// How the window quits the application: `quit` asks (it may ask the user first, and may
    /// not quit); `mayCloseWindow` tells whether the window may close now (closing it can quit).
    struct Quitting {
        std::function<void()> quit;
        std::function<bool()> mayCloseWindow;
    };
    void setQuitting(Quitting quitting) { m_quitting = std::move(quitting); }
    /// The window's Quit command.
    Q_INVOKABLE void quit() const;
    /// Asked when the window is about to close; false keeps it open.
    Q_INVOKABLE bool mayCloseWindow() const;

private:
    /// Feeds the gates from the session and the update verdict, now and on every change.
    void followGateInputs();
    /// The update block: it stops incoming calls when it begins and refreshes the registration
    /// when it ends.
    void followUpdateBlocks();

    Objects m_objects;
    std::shared_ptr<SyncScheduler> m_scheduler;
    RootViewState *m_rootState;
    RootActions *m_actions;
    Quitting m_quitting;
};

} // namespace ostrane
