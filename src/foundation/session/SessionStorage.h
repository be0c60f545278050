#pragma once

#include "foundation/keychain/KeychainStore.h"
#include "foundation/records/SessionRecord.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace ostrane {

/// The keychain item that carries the session across restarts: its SessionRecord as a JSON
/// object. The session is its only reader and writer. Operations on the item run in the order
/// they were started (KeychainStore), so a late delete never erases a newer save.
class SessionStorage
{
public:
    SessionStorage(std::shared_ptr<KeychainStore> keychain, KeychainItem item);

    /// The session's keychain query: service "<namespace>.session", account "current".
    const KeychainItem &query() const { return m_item; }

    /// Writes the item; the keychain may ask the person first (watch). Throws ValidationError:
    /// "Your session could not be stored securely. …" when the keychain refuses, a sentence of
    /// its own when the keyring was not unlocked or did not answer; CancelledError when the
    /// watch's cancellation took the keychain's question away.
    QCoro::Task<> save(const SessionRecord &record, KeychainPromptWatch watch = {}) const;
    /// The stored record, or none when there is no item. Throws ValidationError "Unlock your
    /// device to restore your session." when the keychain refuses, DecodeError when the item
    /// holds no valid record, CancelledError as save() does.
    QCoro::Task<std::optional<SessionRecord>> load(KeychainPromptWatch watch = {}) const;
    /// Deletes the item in the background; a failure, or a missing item, is ignored.
    void remove() const;

private:
    static QCoro::Task<> write(std::shared_ptr<KeychainStore> keychain, KeychainItem item, QByteArray data,
                               KeychainPromptWatch watch);
    static QCoro::Task<std::optional<SessionRecord>> read(std::shared_ptr<KeychainStore> keychain, KeychainItem item,
                                                          KeychainPromptWatch watch);
    static QCoro::Task<> erase(std::shared_ptr<KeychainStore> keychain, KeychainItem item);

    std::shared_ptr<KeychainStore> m_keychain;
    KeychainItem m_item;
};

} // namespace ostrane
