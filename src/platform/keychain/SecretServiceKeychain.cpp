#include "platform/keychain/SecretServiceKeychain.h"

#include <QLoggingCategory>
#include <QPointer>

#include <QCoro/QCoroSignal>
#include <qt6keychain/keychain.h>

Q_LOGGING_CATEGORY(lcKeychain, "ostrane.platform.keychain")

namespace ostrane {

/// Holds one item's queue until destroyed, then lets the next operation go.
class SecretServiceKeychain::Turn
{
public:
    Turn(SecretServiceKeychain *owner, QString key)
        : m_owner(owner)
        , m_key(std::move(key))
    {
    }
    Turn(Turn &&other) noexcept
        : m_owner(std::exchange(other.m_owner, nullptr))
        , m_key(std::move(other.m_key))
    {
    }
    Turn &operator=(Turn &&) = delete;
    ~Turn()
    {
        if (m_owner) {
            ++m_owner->m_served[m_key];
            Q_EMIT m_owner->turnPassed();
        }
    }

private:
    QPointer<SecretServiceKeychain> m_owner;
    QString m_key;
};

namespace {

template<typename Job>
Job *makeJob(const KeychainItem &item)
{
    auto *job = new Job(item.service);
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(item.account);
    return job;
}

[[noreturn]] void fail(const char *operation, const QKeychain::Job &job)
{
    // The error text comes from the secret service; it names the failure, never the secret.
    qCWarning(lcKeychain) << operation << "failed:" << job.error() << job.errorString();
    throw KeychainError(QStringLiteral("The keychain could not %1 the saved item (%2).")
                            .arg(QLatin1StringView(operation), job.errorString()));
}

} // namespace

SecretServiceKeychain::SecretServiceKeychain(QObject *parent)
    : QObject(parent)
{
}

QCoro::Task<SecretServiceKeychain::Turn> SecretServiceKeychain::waitForTurn(QString key)
{
    const quint64 ticket = m_issued[key]++;
    while (m_served.value(key) != ticket)
        co_await qCoro(this, &SecretServiceKeychain::turnPassed);
    co_return Turn(this, key);
}

QCoro::Task<std::optional<QByteArray>> SecretServiceKeychain::read(KeychainItem item)
{
    Turn turn = co_await waitForTurn(item.key());
    auto *job = makeJob<QKeychain::ReadPasswordJob>(item);
    job->start();
    co_await qCoro(job, &QKeychain::Job::finished);
    if (job->error() == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (job->error() != QKeychain::NoError)
        fail("read", *job);
    co_return job->binaryData();
}

QCoro::Task<> SecretServiceKeychain::write(KeychainItem item, QByteArray data)
{
    Turn turn = co_await waitForTurn(item.key());
    auto *job = makeJob<QKeychain::WritePasswordJob>(item);
    job->setBinaryData(data);
    job->start();
    co_await qCoro(job, &QKeychain::Job::finished);
    if (job->error() != QKeychain::NoError)
        fail("save", *job);
}

QCoro::Task<> SecretServiceKeychain::remove(KeychainItem item)
{
    Turn turn = co_await waitForTurn(item.key());
    auto *job = makeJob<QKeychain::DeletePasswordJob>(item);
    job->start();
    co_await qCoro(job, &QKeychain::Job::finished);
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
        fail("delete", *job);
}

} // namespace ostrane
