#pragma once

#include "foundation/keychain/KeychainStore.h"

#include <QHash>

namespace ostrane {

/// A keychain that keeps items in memory for one run: the session's inMemory mode and tests.
/// It never asks the person anything. failNext() makes the next operation throw, to exercise the
/// callers' failure paths.
class MemoryKeychain : public KeychainStore
{
public:
    QCoro::Task<std::optional<QByteArray>> read(KeychainItem item, KeychainPromptWatch watch = {}) override;
    QCoro::Task<> write(KeychainItem item, QByteArray data, KeychainPromptWatch watch = {}) override;
    QCoro::Task<> remove(KeychainItem item) override;

    void failNext(QString reason, KeychainError::Kind kind = KeychainError::Kind::Refused)
    {
        m_failure = KeychainError(std::move(reason), kind);
    }
    bool contains(const KeychainItem &item) const { return m_items.contains(item.key()); }

private:
    void begin();

    QHash<QString, QByteArray> m_items;
    std::optional<KeychainError> m_failure;
};

} // namespace ostrane
