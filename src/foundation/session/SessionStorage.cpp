/*
 * Moves a session record to and from one keychain item as JSON. The public methods hand copies of
 * the keychain pointer and item to static coroutines, which therefore never touch the
 * SessionStorage object and can finish after it is gone. Keychain failures are logged there and,
 * for saving and loading, turned into sentences for the person.
 */
#include "foundation/session/SessionStorage.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSessionStorage, "ostrane.foundation.session.storage")

namespace ostrane {

SessionStorage::SessionStorage(std::shared_ptr<KeychainStore> keychain, KeychainItem item)
    : m_keychain(std::move(keychain))
    , m_item(std::move(item))
{
}

QCoro::Task<> SessionStorage::save(const SessionRecord &record, KeychainPromptWatch watch) const
{
    // The record is encoded before the coroutine is entered, so the caller's reference is not
    // needed while the keychain is waiting.
    return write(m_keychain, m_item, json::encodeBytes(record), std::move(watch));
}

QCoro::Task<std::optional<SessionRecord>> SessionStorage::load(KeychainPromptWatch watch) const
{
    return read(m_keychain, m_item, std::move(watch));
}

void SessionStorage::remove() const
{
    erase(m_keychain, m_item); // runs on by itself; its task is not awaited
}

namespace {

/// What the person reads when the session could not be stored.
QString unstoredText(KeychainError::Kind kind)
{
    // No default case, so a compiler can point out a kind added later. Refused shares the general
    // sentence after the switch.
    switch (kind) {
    case KeychainError::Kind::NotUnlocked:
        return QStringLiteral("The keyring wasn’t unlocked, so your session wasn’t saved. Sign in again to try once "
                              "more.");
    case KeychainError::Kind::NoAnswer:
        return QStringLiteral("The keyring didn’t answer, so your session wasn’t saved. Please try signing in again.");
    case KeychainError::Kind::Refused:
        break;
    }
    return QStringLiteral("Your session could not be stored securely. Please try signing in again.");
}

} // namespace

QCoro::Task<> SessionStorage::write(std::shared_ptr<KeychainStore> keychain, KeychainItem item, QByteArray data,
                                    KeychainPromptWatch watch)
{
    // Only KeychainError is translated; other exceptions, cancellation among them, pass through to
    // the caller unchanged.
    std::optional<KeychainError::Kind> refused;
    try {
        co_await keychain->write(std::move(item), std::move(data), std::move(watch));
    } catch (const KeychainError &error) {
        qCWarning(lcSessionStorage) << "could not store the session:" << error.description();
        refused = error.kind();
    }
    if (refused)
        throw ValidationError(unstoredText(*refused));
}

QCoro::Task<std::optional<SessionRecord>> SessionStorage::read(std::shared_ptr<KeychainStore> keychain,
                                                               KeychainItem item, KeychainPromptWatch watch)
{
    std::optional<QByteArray> bytes;
    // Tells a failed read from a missing item, since bytes is empty in both cases: the first
    // throws, the second returns none.
    bool readable = true;
    try {
        bytes = co_await keychain->read(std::move(item), std::move(watch));
    } catch (const KeychainError &error) {
        qCWarning(lcSessionStorage) << "could not read the session:" << error.description();
        readable = false;
    }
    if (!readable)
        throw ValidationError(QStringLiteral("Unlock your device to restore your session."));
    if (!bytes)
        co_return std::nullopt;
    // Decoding stands outside the try block, so a damaged item surfaces as its own error and not
    // as a locked keychain.
    co_return json::decodeBytes<SessionRecord>(*bytes);
}

QCoro::Task<> SessionStorage::erase(std::shared_ptr<KeychainStore> keychain, KeychainItem item)
{
    // Nobody awaits this task, so an exception leaving it would reach no one; the log line is the
    // only trace of a failed delete.
    try {
        co_await keychain->remove(std::move(item));
    } catch (const KeychainError &error) {
        qCWarning(lcSessionStorage) << "could not delete the session:" << error.description();
    }
}

} // namespace ostrane
