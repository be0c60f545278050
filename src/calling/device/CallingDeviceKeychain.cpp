/*
 * Stores one calling-device record as JSON under a keychain item fixed at construction. Keychain
 * errors are logged here and turned into messages for the user, except on removal, where they are
 * only logged.
 */
#include "calling/device/CallingDeviceKeychain.h"

#include "foundation/core/PlatformWords.h"

#include <QLoggingCategory>

namespace ostrane {

Q_LOGGING_CATEGORY(lcCallingDevice, "ostrane.calling.device")

CallingDeviceKeychain::CallingDeviceKeychain(KeychainStore &keychain, const QString &reverseDomain)
    : m_keychain(keychain)
    , m_item(keychainBaseQuery(reverseDomain + QStringLiteral(".calling-device")))
{
}

QCoro::Task<std::optional<CallingDeviceRecord>> CallingDeviceKeychain::read()
{
    std::optional<QByteArray> data;
    try {
        data = co_await m_keychain.read(m_item);
    } catch (const KeychainError &e) {
        qCWarning(lcCallingDevice) << "reading the calling-device item failed:" << e.description();
        throw ValidationError(PlatformWords::keyringLocked());
    }
    if (!data)
        co_return std::nullopt;
    // An item without data is reported like a locked keyring, not as a missing registration.
    if (data->isEmpty())
        throw ValidationError(PlatformWords::keyringLocked());
    // Decoding stays outside the try block, so its errors reach the caller unchanged.
    co_return json::decodeBytes<CallingDeviceRecord>(*data);
}

QCoro::Task<> CallingDeviceKeychain::save(CallingDeviceRecord record)
{
    // The record is taken by value and encoded before the first suspension, so the caller's copy
    // may change or go meanwhile.
    const QByteArray data = json::encodeBytes(record);
    try {
        co_await m_keychain.write(m_item, data);
    } catch (const KeychainError &e) {
        qCWarning(lcCallingDevice) << "storing the calling-device item failed:" << e.description();
        throw ValidationError(QStringLiteral("Calling could not be stored securely. Please try again."));
    }
}

QCoro::Task<> CallingDeviceKeychain::remove()
{
    try {
        co_await m_keychain.remove(m_item);
    } catch (const KeychainError &e) {
        qCInfo(lcCallingDevice) << "deleting the calling-device item failed:" << e.description();
    }
}

} // namespace ostrane
