#pragma once

#include "foundation/keychain/KeychainStore.h"

#include <QHash>
#include <QObject>

namespace ostrane {

/// The keychain on the desktop's Secret Service, through QtKeychain. The plain-text fallback is
/// off: without a secret service the operations fail rather than write secrets to a file.
/// Each item has its own queue: an operation starts only after the earlier ones on the same
/// item have finished.
class SecretServiceKeychain : public QObject, public KeychainStore
{
    Q_OBJECT

public:
    explicit SecretServiceKeychain(QObject *parent = nullptr);

    QCoro::Task<std::optional<QByteArray>> read(KeychainItem item) override;
    QCoro::Task<> write(KeychainItem item, QByteArray data) override;
    QCoro::Task<> remove(KeychainItem item) override;

Q_SIGNALS:
    /// An operation finished; queued operations check whether it is their turn.
    void turnPassed();

private:
    class Turn;
    QCoro::Task<Turn> waitForTurn(QString key);

    QHash<QString, quint64> m_issued;
    QHash<QString, quint64> m_served;
};

} // namespace ostrane
