#include "foundation/keychain/MemoryKeychain.h"

namespace ostrane {

void MemoryKeychain::begin()
{
    ++m_operations;
    if (m_failure) {
        const QString reason = *std::exchange(m_failure, std::nullopt);
        throw KeychainError(reason);
    }
}

QCoro::Task<std::optional<QByteArray>> MemoryKeychain::read(KeychainItem item)
{
    begin();
    const auto it = m_items.constFind(item.key());
    co_return it == m_items.cend() ? std::nullopt : std::optional<QByteArray>(*it);
}

QCoro::Task<> MemoryKeychain::write(KeychainItem item, QByteArray data)
{
    begin();
    m_items.insert(item.key(), std::move(data));
    co_return;
}

QCoro::Task<> MemoryKeychain::remove(KeychainItem item)
{
    begin();
    m_items.remove(item.key());
    co_return;
}

} // namespace ostrane
