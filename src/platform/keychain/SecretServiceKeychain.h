#pragma once

#include "foundation/keychain/KeychainStore.h"

#include <QHash>
#include <QObject>

#include <chrono>

namespace ostrane {

/// The keychain on the desktop's Secret Service, through libsecret. There is no plain-text
/// fallback: without a secret service the operations fail rather than write secrets to a file.
/// Each item has its own queue: an operation starts only after the earlier ones on the same
/// item have finished. Items keep the attributes earlier builds stored them with (schema
/// "org.qt.keychain": user = account, server = service, type "base64", the bytes in base64).
///
/// Every wait on the service has a deadline of ours: a service that never answers fails the
/// operation after `answerDeadline` (the library's own D-Bus timeouts add up to about 50 s), and
/// the operation's turn passes to the next one on the item, so a later save never waits behind a
/// stuck read. Each operation opens a connection of its own to the service (the one on the session
/// bus named by SECRET_SERVICE_BUS_NAME, else org.freedesktop.secrets), so a connection that
/// hangs goes with its operation. A read that finds its item locked asks the service to unlock it,
/// and a save to the default keyring may make the service ask for a new keyring's password or an
/// unlock: while the service shows such a question, the wait is the person's, up to
/// `promptDeadline`, and the operation's watch hears of it (SecretServiceCalls). When the
/// application's event loop ends, or the keychain is deleted, it closes (close()).
class SecretServiceKeychain : public QObject, public KeychainStore
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kAnswerDeadline{5000};
    static constexpr std::chrono::milliseconds kPromptDeadline{120'000};

    explicit SecretServiceKeychain(QObject *parent = nullptr);
    SecretServiceKeychain(std::chrono::milliseconds answerDeadline, std::chrono::milliseconds promptDeadline,
                          QObject *parent = nullptr);
    ~SecretServiceKeychain() override;

    QCoro::Task<std::optional<QByteArray>> read(KeychainItem item, KeychainPromptWatch watch = {}) override;
    QCoro::Task<> write(KeychainItem item, QByteArray data, KeychainPromptWatch watch = {}) override;
    QCoro::Task<> remove(KeychainItem item) override;

    /// Ends every operation still out with CancelledError, its question taken away, before it
    /// returns, and every later one at once: after the event loop nothing would ever answer
    /// them, and their tasks would wait for ever.
    void close();

Q_SIGNALS:
    /// An operation finished; queued operations check whether it is their turn.
    void turnPassed();
    /// close() ends the calls still out.
    void closing();

private:
    class Turn;
    QCoro::Task<Turn> waitForTurn(QString key);
    /// The operations that have asked for their turn and not yet finished.
    quint64 operationsOut() const;

    std::chrono::milliseconds m_answerDeadline;
    std::chrono::milliseconds m_promptDeadline;
    QHash<QString, quint64> m_issued;
    QHash<QString, quint64> m_served;
    bool m_closed = false;
};

} // namespace ostrane
