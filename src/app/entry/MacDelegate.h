#pragma once

#include "calling/realtime/CallingRealtime.h"
#include "foundation/session/QuorvelSession.h"
#include "platform/hotkeys/HotKeys.h"

#include <QObject>

#include <functional>
#include <memory>

class QWindow;

namespace ostrane {

class CallCardPanel;
class CallingRealtime;
class ContactsStore;
class DeviceContacts;
class JumpLists;
class KeychainStore;
class MacCallCoordinator;
class MacShell;
class MediaAdapter;
class MessagingStore;
class Notifier;
class OwnAgentFeed;
class OwnAgentStore;
class OwnLineStore;
class MacTenantLive;
class ParkedCallsFeed;
class QuorvelSession;
class Updates;
class VoicemailStore;
struct TextNotice;

/// The application's delegate: creates the long-lived objects once, in a fixed order (the
/// session first), wires them to each other, and keeps them for the whole run. Views reach them
/// through the window environment; none is ever made again. Main thread.
///
/// Objects of later subsystems (the call coordinator, the shell, the stores) join here in the
/// order the session is followed by, each created and wired in its own step.
class MacDelegate : public QObject
{
    Q_OBJECT

public:
    /// keychain: where the session keeps its item (the desktop's Secret Service in the app).
    /// reverseDomain: the maker's namespace of keychain services (the bundle's).
    MacDelegate(std::shared_ptr<KeychainStore> keychain, const QString &reverseDomain, QObject *parent = nullptr);
    ~MacDelegate() override;

    QuorvelSession *session() const { return m_session.get(); }
    /// The signed-in session's shared contacts and coworkers, made right after the session.
    ContactsStore *contacts() const { return m_contacts.get(); }
    /// The names from the desktop's address book, made once with the contacts store.
    DeviceContacts *deviceContacts() const { return m_deviceContacts.get(); }
    /// The signed-in session's voicemail, made right after the contacts; cleared whenever the
    /// signed-in state changes.
    VoicemailStore *voicemail() const { return m_voicemail.get(); }
    /// The shell: the selected section and the navigation requests, made right after the session.
    MacShell *shell() const { return m_shell.get(); }
    /// The signed-in user's queue-agent status; cleared whenever the signed-in state changes.
    OwnAgentStore *agent() const { return m_agent.get(); }
    /// The signed-in user's own line settings; cleared whenever the signed-in state changes.
    OwnLineStore *ownLine() const { return m_ownLine.get(); }
    /// The account's live data (parked calls, team, queues), started for each signed-in user.
    MacTenantLive *tenantLive() const { return m_tenantLive.get(); }
    /// The strip's views of the hub's parked calls and of the agent status.
    ParkedCallsFeed *parkedFeed() const { return m_parkedFeed.get(); }
    OwnAgentFeed *agentFeed() const { return m_agentFeed.get(); }
    /// The company's text threads, for the whole run: started for a signed-in user whose account
    /// texts, reset at sign-out; its new inbound texts become notifications.
    MessagingStore *messaging() const { return m_messaging.get(); }
    /// What the quick jump searches: the dialer's matches and the text threads.
    JumpLists *jumpLists() const { return m_jumpLists.get(); }
    /// The desktop's notifications, known to the call coordinator.
    Notifier *notifier() const { return m_notifier.get(); }
    /// The global hot keys, held while this computer takes incoming calls.
    HotKeys *hotKeys() const { return m_hotKeys.get(); }
    /// The application's updater; none when the bundle names no signed update feed.
    Updates *updates() const { return m_updates.get(); }
    /// The call coordinator, made last and bound to the session.
    MacCallCoordinator *calls() const { return m_calls.get(); }
    /// The media-room adapter and the realtime client, made at launch and owned by the call
    /// coordinator.
    MediaAdapter *media() const;
    CallingRealtime *realtime() const;

    /// The floating call card, made when launching has finished.
    CallCardPanel *card() const { return m_card.get(); }

    /// After the window and the menu-bar item exist: makes the floating call card, which lives
    /// for the rest of the run, acting through the shell. `mainWindow`: the application's main
    /// window while it exists.
    void applicationDidFinishLaunching(std::function<QWindow *()> mainWindow);
    /// Whether quitting may go ahead now. While a call is live (being set up, ringing or
    /// active) it asks first, and a "Cancel" keeps everything as it is. When quitting goes ahead,
    /// every call this computer is connected to is hung up; the hang-ups are not waited for.
    bool applicationShouldTerminate();
    /// Hangs up every call this computer is connected to, without asking and without waiting
    /// for the hang-ups: the desktop is ending the app.
    void endConnectedCalls();
    /// One press of a hot key: answer or decline the ringing call, hang up the current call
    /// (through the shell, which asks about a conference first), or dial the clipboard's number.
    void performHotKey(HotKeys::Action action);
    /// A new inbound text: a notification, unless the application is active and the person
    /// reads that very thread (`threadOnScreen`: the Messages screen shows it).
    void showNewTextNotification(const TextNotice &notice, bool threadOnScreen);
    /// A click on a text notification: the thread opens and the application comes forward.
    void openThreadFromNotification(const QString &threadId);

    /// The app stays with its menu-bar item when its window closes.
    static constexpr bool applicationShouldTerminateAfterLastWindowClosed() { return false; }

private:
    std::shared_ptr<KeychainStore> m_keychain;
    std::unique_ptr<QuorvelSession> m_session;
    std::unique_ptr<ContactsStore> m_contacts;
    std::unique_ptr<DeviceContacts> m_deviceContacts;
    std::unique_ptr<VoicemailStore> m_voicemail;
    std::unique_ptr<MacShell> m_shell;
    std::unique_ptr<OwnAgentStore> m_agent;
    std::unique_ptr<OwnLineStore> m_ownLine;
    std::unique_ptr<MacTenantLive> m_tenantLive;
    std::unique_ptr<ParkedCallsFeed> m_parkedFeed;
    std::unique_ptr<OwnAgentFeed> m_agentFeed;
    std::unique_ptr<MessagingStore> m_messaging;
    std::unique_ptr<JumpLists> m_jumpLists;
    std::unique_ptr<Notifier> m_notifier;
    std::unique_ptr<HotKeys> m_hotKeys;
    std::unique_ptr<Updates> m_updates;
    std::unique_ptr<MacCallCoordinator> m_calls;
    // Last, so that they go first: the card's views read the coordinator.
    std::unique_ptr<CallCardPanel> m_card;
};

} // namespace ostrane
