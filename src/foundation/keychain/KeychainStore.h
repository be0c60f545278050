#pragma once

#include "foundation/core/Errors.h"
#include "foundation/keychain/KeychainPromptWatch.h"

#include <QByteArray>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace ostrane {

/// One generic-password item: the service names what it is for (reverse domain plus a suffix,
/// ".session", ".calling-device"), the account is always "current".
struct KeychainItem {
    QString service;
    QString account = QStringLiteral("current");

    QString key() const { return service + u'\n' + account; }
    bool operator==(const KeychainItem &) const = default;
};

/// The keychain query of an item of this application's: its service, account "current".
inline KeychainItem keychainBaseQuery(const QString &service)
{
    return KeychainItem{service};
}

/// The keychain refused or failed an operation. Its description never holds the item's secret.
class KeychainError : public Error
{
public:
    enum class Kind {
        Refused, ///< the service said no, or gave something unusable
        NoAnswer, ///< the service did not answer within our deadline
        NotUnlocked, ///< the person dismissed the keychain's question, or left it unanswered
    };

    explicit KeychainError(QString reason, Kind kind = Kind::Refused)
        : m_reason(std::move(reason))
        , m_kind(kind)
    {
    }
    QString description() const override { return m_reason; }
    Kind kind() const { return m_kind; }

private:
    QString m_reason;
    Kind m_kind;
};

/// The desktop's secret store, seen as generic-password items. Operations on one item complete
/// in the order they were started, so a late delete never erases a newer save.
/// Main thread only; implementations: SecretServiceKeychain (platform), MemoryKeychain (tests).
class KeychainStore
{
public:
    virtual ~KeychainStore() = default;

    /// The item's bytes, or none when there is no such item. Throws KeychainError, or
    /// CancelledError when the watch's cancellation took the keychain's question away. A locked
    /// item makes the keychain ask the person to unlock it.
    virtual QCoro::Task<std::optional<QByteArray>> read(KeychainItem item, KeychainPromptWatch watch = {}) = 0;
    /// Creates or replaces the item. Throws as read() does. The keychain may ask the person for a
    /// password of a keyring to keep it in, or to unlock that keyring.
    virtual QCoro::Task<> write(KeychainItem item, QByteArray data, KeychainPromptWatch watch = {}) = 0;
    /// Deletes the item; deleting a missing item succeeds. Throws KeychainError.
    virtual QCoro::Task<> remove(KeychainItem item) = 0;
};

} // namespace ostrane
