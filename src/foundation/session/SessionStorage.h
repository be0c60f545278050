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

    /// Writes the item. Throws ValidationError "Your session could not be stored securely. …".
    QCoro::Task<> save(const SessionRecord &record) const;
    /// The stored record, or none when there is no item. Throws ValidationError "Unlock your
    /// device to restore your session." when the keychain refuses, DecodeError when the item
    /// holds no valid record.
    QCoro::Task<std::optional<SessionRecord>> load() const;
    /// Deletes the item in the background; a failure, or a missing item, is ignored.
    void remove() const;

private:
    static QCoro::Task<> write(std::shared_ptr<KeychainStore> keychain, KeychainItem item, QByteArray data);
    static QCoro::Task<std::optional<SessionRecord>> read(std::shared_ptr<KeychainStore> keychain, KeychainItem item);
    static QCoro::Task<> erase(std::shared_ptr<KeychainStore> keychain, KeychainItem item);

    std::shared_ptr<KeychainStore> m_keychain;
    KeychainItem m_item;
};

} // namespace ostrane
