#pragma once

#include "calling/device/CallingDeviceRecord.h"
#include "foundation/keychain/KeychainStore.h"

#include <QCoro/QCoroTask>

#include <optional>

namespace ostrane {

/// The one calling-device keychain item ("<namespace>.calling-device", account "current"),
/// holding this computer's registration as JSON. The coordinator is its only user.
class CallingDeviceKeychain
{
public:
    CallingDeviceKeychain(KeychainStore &keychain, const QString &reverseDomain);

    const KeychainItem &item() const { return m_item; }

    /// The stored record, or none when there is no item. Throws ValidationError with
    /// `PlatformWords::keyringLocked()` when the keychain fails or the item holds no data, and the
    /// DecodeError unchanged when the data is not a record.
    QCoro::Task<std::optional<CallingDeviceRecord>> read();
    /// Creates or replaces the item. Throws ValidationError "Calling could not be stored
    /// securely. Please try again." when the keychain refuses; the item then keeps its data.
    QCoro::Task<> save(CallingDeviceRecord record);
    /// Deletes the item; a failure, or a missing item, is ignored.
    QCoro::Task<> remove();

private:
    KeychainStore &m_keychain;
    KeychainItem m_item;
};

} // namespace ostrane
