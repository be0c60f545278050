#include "foundation/session/SessionStorage.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSessionStorage, "ostrane.foundation.session.storage")

namespace ostrane {

SessionStorage::SessionStorage(std::shared_ptr<KeychainStore> keychain, KeychainItem item)
    : m_keychain(std::move(keychain))
    , m_item(std::move(item))
{
}

QCoro::Task<> SessionStorage::save(const SessionRecord &record) const
{
    return write(m_keychain, m_item, json::encodeBytes(record));
}

QCoro::Task<std::optional<SessionRecord>> SessionStorage::load() const
{
    return read(m_keychain, m_item);
}

void SessionStorage::remove() const
{
    erase(m_keychain, m_item); // runs on by itself; its task is not awaited
}

QCoro::Task<> SessionStorage::write(std::shared_ptr<KeychainStore> keychain, KeychainItem item, QByteArray data)
{
    bool stored = true;
    try {
        co_await keychain->write(std::move(item), std::move(data));
    } catch (const KeychainError &error) {
        qCWarning(lcSessionStorage) << "could not store the session:" << error.description();
        stored = false;
    }
    if (!stored)
        throw ValidationError(
            QStringLiteral("Your session could not be stored securely. Please try signing in again."));
}

QCoro::Task<std::optional<SessionRecord>> SessionStorage::read(std::shared_ptr<KeychainStore> keychain,
                                                               KeychainItem item)
{
    std::optional<QByteArray> bytes;
    bool readable = true;
    try {
        bytes = co_await keychain->read(std::move(item));
    } catch (const KeychainError &error) {
        qCWarning(lcSessionStorage) << "could not read the session:" << error.description();
        readable = false;
    }
    if (!readable)
        throw ValidationError(QStringLiteral("Unlock your device to restore your session."));
    if (!bytes)
        co_return std::nullopt;
    co_return json::decodeBytes<SessionRecord>(*bytes);
}

QCoro::Task<> SessionStorage::erase(std::shared_ptr<KeychainStore> keychain, KeychainItem item)
{
    try {
        co_await keychain->remove(std::move(item));
    } catch (const KeychainError &error) {
        qCWarning(lcSessionStorage) << "could not delete the session:" << error.description();
    }
}

} // namespace ostrane
