#include "platform/keychain/SecretServiceCalls.h"

#include "foundation/keychain/KeychainStore.h"

#include <QPointer>

#include <QCoro/QCoroSignal>

#include <memory>

Q_LOGGING_CATEGORY(lcKeychain, "ostrane.platform.keychain")

namespace ostrane {

SecretServiceCalls::SecretServiceCalls(std::chrono::milliseconds deadline)
    : m_cancellable(g_cancellable_new())
{
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, [this] {
        m_timedOut = true;
        g_cancellable_cancel(m_cancellable);
    });
    m_deadline.start(deadline);
}

SecretServiceCalls::~SecretServiceCalls()
{
    g_cancellable_cancel(m_cancellable);
    g_object_unref(m_cancellable);
    if (m_result)
        g_object_unref(m_result);
}

void *SecretServiceCalls::expect()
{
    if (m_result)
        g_object_unref(std::exchange(m_result, nullptr));
    return new QPointer<SecretServiceCalls>(this);
}

void SecretServiceCalls::finish(GObject *source, GAsyncResult *result, void *data)
{
    Q_UNUSED(source);
    const std::unique_ptr<QPointer<SecretServiceCalls>> calls(static_cast<QPointer<SecretServiceCalls> *>(data));
    if (*calls)
        (*calls)->take(result);
}

void SecretServiceCalls::take(GAsyncResult *result)
{
    m_result = G_ASYNC_RESULT(g_object_ref(result));
    Q_EMIT finished();
}

QCoro::Task<GAsyncResult *> SecretServiceCalls::result()
{
    if (!m_result)
        co_await qCoro(this, &SecretServiceCalls::finished);
    co_return m_result;
}

void SecretServiceCalls::check(GError *error, const char *operation) const
{
    if (!error)
        return;
    const std::unique_ptr<GError, decltype(&g_error_free)> owned(error, &g_error_free);
    if (m_timedOut) {
        qCWarning(lcKeychain) << operation << "got no answer within" << m_deadline.interval() << "ms";
        throw KeychainError(QStringLiteral("The keyring did not answer in time."));
    }
    // The message comes from the secret service; it names the failure, never the secret.
    qCWarning(lcKeychain) << operation << "failed:" << error->message;
    throw KeychainError(QStringLiteral("The keychain could not %1 the saved item (%2).")
                            .arg(QLatin1StringView(operation), QString::fromUtf8(error->message)));
}

} // namespace ostrane
