/*
 * Keeps items in a hash keyed by service and account; each operation first uses up a failure set
 * beforehand, if there is one.
 */
#include "foundation/keychain/MemoryKeychain.h"

namespace ostrane {

void MemoryKeychain::begin()
{
    // The exchange empties m_failure before the throw, so one failNext() fails one operation and
    // the next goes through.
    if (m_failure)
        throw *std::exchange(m_failure, std::nullopt);
}

QCoro::Task<std::optional<QByteArray>> MemoryKeychain::read(KeychainItem item, KeychainPromptWatch watch)
{
    Q_UNUSED(watch);
    begin();
    const auto it = m_items.constFind(item.key());
    co_return it == m_items.cend() ? std::nullopt : std::optional<QByteArray>(*it);
}

QCoro::Task<> MemoryKeychain::write(KeychainItem item, QByteArray data, KeychainPromptWatch watch)
{
    Q_UNUSED(watch);
    begin();
    m_items.insert(item.key(), data);
    co_return;
}

QCoro::Task<> MemoryKeychain::remove(KeychainItem item)
{
    begin();
    m_items.remove(item.key());
    co_return;
}

} // namespace ostrane
