#include "app/entry/MacDelegate.h"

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
