#pragma once

#include "foundation/core/Errors.h"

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
    explicit KeychainError(QString reason)
        : m_reason(std::move(reason))
    {
    }
    QString description() const override { return m_reason; }

private:
    QString m_reason;
};

/// The desktop's secret store, seen as generic-password items. Operations on one item complete
/// in the order they were started, so a late delete never erases a newer save.
/// Main thread only; implementations: SecretServiceKeychain (platform), MemoryKeychain (tests).
class KeychainStore
{
public:
    virtual ~KeychainStore() = default;

    /// The item's bytes, or none when there is no such item. Throws KeychainError.
    virtual QCoro::Task<std::optional<QByteArray>> read(KeychainItem item) = 0;
    /// Creates or replaces the item. Throws KeychainError.
    virtual QCoro::Task<> write(KeychainItem item, QByteArray data) = 0;
    /// Deletes the item; deleting a missing item succeeds. Throws KeychainError.
    virtual QCoro::Task<> remove(KeychainItem item) = 0;
};

} // namespace ostrane
