#include "app/entry/MacDelegate.h"

#include "app/jump/JumpLists.h"
#include "contacts/device/DeviceContacts.h"
#include "contacts/store/ContactsStore.h"
#include "messaging/store/MessagingStore.h"
#include "messaging/words/NewTextNotice.h"
#include "ownline/store/OwnLineStore.h"
#include "team/hub/MacTenantLive.h"
#include "team/store/OwnAgentStore.h"
#include "voicemail/store/VoicemailStore.h"

#include "app/entry/OwnAgentFeed.h"
#include "app/entry/ParkedCallsFeed.h"
#include "app/entry/QuitAlert.h"

#include "calling/audio/AudioDeviceManager.h"
#include "calling/media/LiveKitMedia.h"
#include "calling/media/MediaModule.h"
#include "calling/model/CallList.h"
#include "calling/realtime/AblyRealtime.h"
#include "calling/realtime/CallingRealtime.h"
#include "coordinator/MacCallCoordinator.h"
#include "foundation/core/BundleInfo.h"
#include "foundation/keychain/KeychainStore.h"
#include "foundation/session/QuorvelSession.h"
#include "phone/card/CallCardPanel.h"
#include "phone/card/CallCardWindow.h"
#include "platform/addressbook/EdsAddressBook.h"
#include "platform/files/PrivateDataFile.h"
#include "platform/hotkeys/X11KeyGrabs.h"
#include "platform/notifications/Notifier.h"
#include "platform/update/Updates.h"
#include "shell/state/MacShell.h"

#include <QGuiApplication>

#include <algorithm>

namespace ostrane {

MacDelegate::MacDelegate(std::shared_ptr<KeychainStore> keychain, const QString &reverseDomain, QObject *parent)
    : QObject(parent)
    , m_keychain(std::move(keychain))
    // 1. The session, before every other object: never local HTTP, never memory only.
    , m_session(std::make_unique<QuorvelSession>(
          QuorvelSession::Options{.allowLocalHTTP = false,
                                  .inMemory = false,
                                  .keychainService = reverseDomain + QStringLiteral(".session")},
          m_keychain))
    , m_contacts(std::make_unique<ContactsStore>(m_session.get()))
    , m_deviceContacts(std::make_unique<DeviceContacts>(std::make_shared<EdsAddressBook>()))
    , m_voicemail(std::make_unique<VoicemailStore>())
    // 2. The shell.
    , m_shell(std::make_unique<MacShell>())
    // 3. The agent-status store and the own-line store.
    , m_agent(std::make_unique<OwnAgentStore>())
    , m_ownLine(std::make_unique<OwnLineStore>())
    // 4. The tenant live hub, with the strip's views of it.
    , m_tenantLive(std::make_unique<MacTenantLive>())
    , m_parkedFeed(std::make_unique<ParkedCallsFeed>(m_tenantLive.get()))
    , m_agentFeed(std::make_unique<OwnAgentFeed>(m_agent.get()))
    // 5. The messaging store, active for the whole run.
    , m_messaging(std::make_unique<MessagingStore>(true))
    , m_jumpLists(std::make_unique<JumpLists>(m_contacts.get(), m_deviceContacts.get(), m_messaging.get()))
    , m_notifier(std::make_unique<Notifier>())
    , m_hotKeys(std::make_unique<HotKeys>(X11KeyGrabs::forApplication()))
    // The updater, when the bundle names a feed and its key.
    , m_updates(Updates::fromBundle(BundleInfo::load()))
    // Last, the call coordinator with the media-room adapter and the realtime client, which it
    // owns. The adapter's engine is loaded from its module beside the executable with the first
    // call, and runs on the sound server's devices.
    , m_calls(std::make_unique<MacCallCoordinator>(
          std::make_unique<LiveKitMedia>(
              []() -> MediaRoomEngine & { return media_module::load(QCoreApplication::applicationDirPath()); },
              AudioRoute{}, &AudioDeviceManager::shared()),
          std::make_unique<AblyRealtime>(), false,
          CoordinatorServices{.keychain = m_keychain, .reverseDomain = reverseDomain}))
{
    m_calls->bind(m_session.get());
    m_calls->attachNotifier(m_notifier.get());
    m_hotKeys->setPerform([this](HotKeys::Action action) { performHotKey(action); });
    // The keys are held while incoming calls can arrive, a reconnection included.
    m_calls->setOnAttached([keys = m_hotKeys.get()](bool attached) { keys->setOn(attached); });
    m_notifier->setOnOpenThread([this](const QString &threadId) { openThreadFromNotification(threadId); });
    // A realtime hint about the texts reads them again at once.
    m_tenantLive->setOnMessages([store = m_messaging.get()] { store->hintRefresh(); });
    // A new text is news unless the person is reading that very thread.
    m_messaging->setOnNewText([this](const ThreadSummary &summary) {
        showNewTextNotification(newTextNotice(summary),
                                m_messaging->showing() && m_messaging->threadID() == summary.id);
    });
    // A reply still unsent when the app ends is offered again in its thread at the next start.
    m_messaging->setKeptReplies(std::make_shared<KeptReplies>(
        PrivateDataFile(QStringLiteral("unsent"), reverseDomain + QStringLiteral(".replies.json"))));
    // So is a new conversation's first text, in the next New message sheet,
    m_messaging->setKeptNewTexts(std::make_shared<KeptRecords<KeptNewText>>(
        PrivateDataFile(QStringLiteral("unsent"), reverseDomain + QStringLiteral(".new-texts.json")),
        QStringLiteral("new texts")));
    // and a contact's save still unanswered, in that contact's editor.
    m_contacts->setKeptEdits(std::make_shared<KeptRecords<KeptContactEdit>>(
        PrivateDataFile(QStringLiteral("unsent"), reverseDomain + QStringLiteral(".contacts.json")),
        QStringLiteral("contact edits")));
    // Read marks wait until the application is in front.
    m_messaging->setInFront(QGuiApplication::applicationState() == Qt::ApplicationActive);
    connect(
        qGuiApp, &QGuiApplication::applicationStateChanged, m_messaging.get(),
        [store = m_messaging.get()](Qt::ApplicationState state) { store->setInFront(state == Qt::ApplicationActive); });
    // Callers are named from the desktop's address book where it names their number; the book is
    // looked at again whenever the application comes to the front, as its permission may have changed.
    m_calls->setDeviceName(
        [book = m_deviceContacts.get()](const QString &number) { return book->nameForNumber(number); });
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, m_deviceContacts.get(),
            [book = m_deviceContacts.get()](Qt::ApplicationState state) {
                if (state == Qt::ApplicationActive)
                    book->recheck();
            });
}

void MacDelegate::performHotKey(HotKeys::Action action)
{
    switch (action) {
    case HotKeys::Action::answer:
        m_calls->answerRinging();
        break;
    case HotKeys::Action::decline:
        m_calls->declineRinging();
        break;
    case HotKeys::Action::hangUp:
        // A hang-up that would end a conference for everyone leaves the choice to the call screen.
        if (const auto current = CallList::current(m_calls->calls()); current && m_calls->endCallOrAsk(current->id))
            m_shell->showCall();
        break;
    case HotKeys::Action::dial:
        m_shell->dialFromPasteboard();
        break;
    }
}

void MacDelegate::showNewTextNotification(const TextNotice &notice, bool threadOnScreen)
{
    if (threadOnScreen && QGuiApplication::applicationState() == Qt::ApplicationActive)
        return;
    m_notifier->notifyText(notice);
}

void MacDelegate::openThreadFromNotification(const QString &threadId)
{
    m_shell->showThread(threadId);
    m_shell->bringForward();
}

MediaAdapter *MacDelegate::media() const
{
    return &m_calls->media();
}

CallingRealtime *MacDelegate::realtime() const
{
    return &m_calls->realtime();
}

MacDelegate::~MacDelegate() = default;

void MacDelegate::applicationDidFinishLaunching(std::function<QWindow *()> mainWindow)
{
    // The card's Open the call and End call go through the shell, as everywhere else.
    m_card = std::make_unique<CallCardPanel>(m_calls.get(), m_shell.get(),
                                             std::make_unique<CallCardWindow>(std::move(mainWindow)));
}

bool MacDelegate::applicationShouldTerminate()
{
    const QList<CallEntry> &calls = m_calls->calls();
    const bool live =
        std::any_of(calls.cbegin(), calls.cend(), [](const CallEntry &entry) { return entry.state.isLive(); });
    if (live && !QuitAlert::confirm())
        return false;
    endConnectedCalls();
    return true;
}

void MacDelegate::endConnectedCalls()
{
    // Collected first: each hang-up changes the coordinator's calls.
    const QStringList connected = m_calls->lives().keys();
    for (const QString &id : connected)
        m_calls->endCall(id, CallState::EndedBy::you);
}

} // namespace ostrane
