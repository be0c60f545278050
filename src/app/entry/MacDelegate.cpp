#include "app/entry/MacDelegate.h"

#include "calling/audio/AudioDeviceManager.h"
#include "calling/media/LiveKitMedia.h"
#include "calling/realtime/AblyRealtime.h"
#include "foundation/keychain/KeychainStore.h"
#include "foundation/session/QuorvelSession.h"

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
    // The media-room adapter (its engine starts with the first call, on the sound server's
    // devices), then the realtime client.
    , m_media(std::make_unique<LiveKitMedia>(AudioRoute{}, &AudioDeviceManager::shared()))
    , m_realtime(std::make_unique<AblyRealtime>())
{
}

MacDelegate::~MacDelegate() = default;

void MacDelegate::applicationDidFinishLaunching()
{
}

bool MacDelegate::applicationShouldTerminate()
{
    return true;
}

} // namespace ostrane
